# Shared by the scripts/render/*.sh scripts (source it): the virtual X server
# (packages xvfb, libgl1-mesa-dri, fonts-material-design-icons-iconfont,
# fonts-noto-color-emoji) and the environment every render runs in.
#
#   source "$(dirname "$0")/common.sh"
#   render home-dark.png --mode dark          # velqor-render into docs/renders/
#   under_xvfb "$build/app_tests" --gtest_filter='SomeViewTest.*'
#
# Build first: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VELQOR_BUILD_DIR:-$root/build/ci/bin}"
# VELQOR_RENDER_OUT=<folder> renders there instead.
out="${VELQOR_RENDER_OUT:-$root/docs/renders}"
mkdir -p "$out"
# The basic render loop: a grab shows the frame of the last update. View
# tests write the window at each stage into VELQOR_RENDER_DIR.
export QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic VELQOR_SECURE_STORE=memory \
  VELQOR_ELEVATION=none VELQOR_BUILD_DIR="$build" VELQOR_SOURCE_DIR="$root" \
  VELQOR_RENDER_DIR="$out" TZ=UTC

# Runs a command on a virtual X server, with configuration, data and cache
# folders of its own that are removed afterwards.
under_xvfb() {
  local home status=0
  home="$(mktemp -d)"
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@" || status=$?
  rm -rf "$home"
  return "$status"
}

# Renders the window with velqor-render into docs/renders/<file>.
render() {
  local file="$1"
  shift
  under_xvfb "$build/velqor-render" --out "$out/$file" "$@"
}
