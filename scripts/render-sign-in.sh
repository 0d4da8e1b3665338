#!/usr/bin/env bash
# Renders the sign-in page, its code step and the signed-in drawer in light,
# dark and Persian right to left into docs/renders/ under a virtual X server
# (packages xvfb, libgl1-mesa-dri): the offscreen view test writes the
# window at each stage when VELQOR_RENDER_DIR is set.
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELQOR_BUILD_DIR:-$root/build/ci/bin}"
out="$root/docs/renders"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory \
  VELQOR_ELEVATION=none VELQOR_RENDER_DIR="$out" \
  XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/app_tests" \
  --gtest_filter='SignInViewsTest.RendersTheSignInPagesAndTheDrawer'
echo "rendered into $out"
