#!/usr/bin/env bash
# Renders the settings pages and the about page into docs/renders/ under a virtual X server
# (packages xvfb, libgl1-mesa-dri, fonts-material-design-icons-iconfont).
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VELQOR_BUILD_DIR:-$root/build/ci/bin}/velqor-render-settings-page"
out="$root/docs/renders"
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory
render() {
  local data
  data="$(mktemp -d)"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --data "$data" "$@"
  rm -rf "$data"
}
render --page SettingsPage --out "$out/settings-page.png"
render --page GeneralPage --out "$out/settings-general.png"
render --page InboundOptionsPage --out "$out/settings-inbound.png"
render --page RouteOptionsPage --state domains --out "$out/settings-routing.png"
render --page TlsTricksPage --out "$out/settings-tls-tricks.png"
render --page WarpOptionsPage --state warp --out "$out/settings-warp.png"
render --page WarpOptionsPage --mode dark --out "$out/settings-warp-off-dark.png"
render --page AboutPage --out "$out/about-page.png"
render --page AboutPage --mode dark --out "$out/about-page-dark.png"
render --page AboutPage --locale fa --out "$out/about-page-fa.png"
echo "rendered into $out"
