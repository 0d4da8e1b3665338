#!/usr/bin/env bash
# Renders Spanish, French, Indonesian and traditional Chinese into
# docs/renders/ under a virtual X server (packages xvfb, libgl1-mesa-dri,
# fonts-wqy-microhei), for a reader of each language to look over: home with
# the drawer open and the settings page as the app shows them when started
# with the stored locale (the view test writes them when VELQOR_RENDER_DIR is
# set), the settings page on its own, and two dialogs.
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VELQOR_BUILD_DIR:-$root/build/ci/bin}"
out="$root/docs/renders"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory TZ=UTC
xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
VELQOR_ELEVATION=none VELQOR_RENDER_DIR="$out" XDG_CONFIG_HOME="$tmp/config" \
  XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
  xvfb "$bin/app_tests" --gtest_filter='AppViewsTest.LocalesWithoutARegionShowTheirOwnTexts'
for locale in es fr id zhTw; do
  mkdir -p "$tmp/page-$locale"
  xvfb "$bin/velqor-render-settings-page" --data "$tmp/page-$locale" --page GeneralPage \
    --locale "$locale" --out "$out/settings-general-$locale.png"
  for dialog in window-closing sort; do
    XDG_CONFIG_HOME="$tmp/config-$locale-$dialog" XDG_DATA_HOME="$tmp/data-$locale-$dialog" \
      xvfb "$bin/velqor-render-dialogs" --dialog "$dialog" --mode light --locale "$locale" \
      --out "$out/dialog-$dialog-$locale.png"
  done
done
echo "rendered into $out"
