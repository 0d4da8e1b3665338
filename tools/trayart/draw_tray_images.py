#!/usr/bin/env python3
"""Draws the tray images: a filled disc with a "V" cut out of it."""
import math, struct, sys, zlib

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)

def coverage(x, y):
    # unit square coordinates
    inside_disc = math.hypot(x - 0.5, y - 0.5) <= 0.47
    if not inside_disc:
        return 0.0
    w = 0.075
    if (seg_dist(x, y, 0.30, 0.33, 0.50, 0.70) <= w or
            seg_dist(x, y, 0.50, 0.70, 0.70, 0.33) <= w):
        return 0.0
    return 1.0

def render(size, rgb, ss=4):
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            acc = 0.0
            for sj in range(ss):
                for si in range(ss):
                    acc += coverage((i + (si + 0.5) / ss) / size, (j + (sj + 0.5) / ss) / size)
            a = int(round(255 * acc / (ss * ss)))
            row += bytes(rgb) + bytes([a])
        rows.append(bytes(row))
    return b"".join(rows)

def png(size, rgb):
    raw = render(size, rgb)
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def ico(size, rgb):
    data = png(size, rgb)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), 6 + 16)
    return header + entry + data

out = sys.argv[1]
images = {
    "tray_icon.png": (0x37, 0x47, 0x4F),
    "tray_icon_dark.png": (0xEC, 0xEF, 0xF1),
    "tray_icon_disconnected.png": (0xFF, 0xA0, 0x00),
    "tray_icon_connected.png": (0x43, 0xA0, 0x47),
}
for name, rgb in images.items():
    open(f"{out}/{name}", "wb").write(png(64, rgb))
open(f"{out}/tray_icon.ico", "wb").write(ico(32, (0x60, 0x7D, 0x8B)))
