#!/usr/bin/env bash
# Renders the root view in light, dark and Persian right-to-left into
# docs/renders/ under a virtual X server (packages xvfb, libgl1-mesa-dri).
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VELQOR_BUILD_DIR:-$root/build/ci/bin}/velqor-render-root-view"
out="$root/docs/renders"
mkdir -p "$out"
# The basic render loop: a grab then shows the frame of the last update.
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory
render() { xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" "$@"; }
render --mode light --locale en --out "$out/root-view-light.png"
render --mode dark --locale en --out "$out/root-view-dark.png"
render --mode light --locale fa --out "$out/root-view-fa-rtl.png"
echo "rendered into $out"
