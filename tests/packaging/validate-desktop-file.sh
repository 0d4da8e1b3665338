#!/bin/sh
# Installs the desktop component of the build in $1 into a scratch prefix and
# checks the entry there: valid for the desktop, started with the link, and
# the handler of every profile link scheme.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --component desktop --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/velqor.desktop"
desktop-file-validate "$entry"
grep -qx 'Exec=velqor %u' "$entry"
grep -qx 'MimeType=x-scheme-handler/v2ray;x-scheme-handler/v2rayn;x-scheme-handler/v2rayng;x-scheme-handler/clash;x-scheme-handler/clashmeta;x-scheme-handler/sing-box;' "$entry"
