#!/usr/bin/env bash
# Renders the logs page, with records of every level, into docs/renders/
# under a virtual X server (packages xvfb, libgl1-mesa-dri,
# fonts-material-design-icons-iconfont).
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VELQOR_BUILD_DIR:-$root/build/ci/bin}/velqor-render-logs-page"
out="$root/docs/renders"
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory
render() {
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" "$@"
}
render --mode light --out "$out/logs-page.png"
render --mode dark --out "$out/logs-page-dark.png"
render --mode light --locale fa --out "$out/logs-page-fa.png"
echo "rendered into $out"
