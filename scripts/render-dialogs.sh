#!/usr/bin/env bash
# Renders the outbound details, WARP consent, sort and window-closing dialogs
# into docs/renders/ under a virtual X
# server (packages xvfb, libgl1-mesa-dri).
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VELQOR_BUILD_DIR:-$root/build/ci/bin}/velqor-render-dialogs"
out="$root/docs/renders"
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory TZ=UTC
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Fresh preferences for every render.
render() { XDG_CONFIG_HOME="$tmp/config-$1" XDG_DATA_HOME="$tmp/data-$1" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --dialog "$@"; }
render proxy-info --mode light --out "$out/dialog-proxy-info-light.png"
render proxy-info --mode dark --out "$out/dialog-proxy-info-dark.png"
render warp --mode light --out "$out/dialog-warp-license-light.png"
render warp-focused --mode dark --out "$out/dialog-warp-license-focused-dark.png"
render sort --mode light --out "$out/dialog-sort-profiles-light.png"
render window-closing --mode light --out "$out/dialog-window-closing-light.png"
render window-closing --mode dark --out "$out/dialog-window-closing-dark.png"
echo "rendered into $out"
