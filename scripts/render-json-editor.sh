#!/usr/bin/env bash
# Renders the JSON editor (the tree with a search hit, the text view with
# its red frame; light, dark and right to left) into docs/renders/ under a
# virtual X server (packages xvfb, libgl1-mesa-dri): the view test writes the
# window at each stage when VELQOR_RENDER_DIR is set.
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELQOR_BUILD_DIR:-$root/build/ci/bin}"
out="$root/docs/renders"
mkdir -p "$out"
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory \
  VELQOR_ELEVATION=none VELQOR_BUILD_DIR="$build" VELQOR_SOURCE_DIR="$root" \
  VELQOR_RENDER_DIR="$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/app_tests" \
  --gtest_filter='JsonEditorViewTest.Renders*'
echo "rendered into $out"
