#!/usr/bin/env bash
# Renders the home screen (disconnected, connected) and the proxies page into
# docs/renders/ under a virtual X server (packages xvfb, libgl1-mesa-dri): the
# end-to-end test drives the root view against the stand-in core and writes
# the window at each stage when VELQOR_RENDER_DIR is set. It binds the core
# port 127.0.0.1:17078: run it while no other core test runs.
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELQOR_BUILD_DIR:-$root/build/ci/bin}"
out="$root/docs/renders"
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory \
  VELQOR_ELEVATION=none VELQOR_BUILD_DIR="$build" VELQOR_SOURCE_DIR="$root" \
  VELQOR_RENDER_DIR="$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/core_port_tests" \
  --gtest_filter='HomeEndToEndTest.*'
echo "rendered into $out"
