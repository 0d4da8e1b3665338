#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need.
# Idempotent: packages already present are left alone; the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-l10n-tools libqt6svg6 libgl-dev
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qt-labs-platform qml6-module-qt5compat-graphicaleffects
  qcoro-qt6-dev libexpected-dev nlohmann-json3-dev libfmt-dev
  libsqlite3-dev qtkeychain-qt6-dev libqrencode-dev libicu-dev qt6-translations-l10n
  libgrpc++-dev libssl-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc v2ray
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool libgl1-mesa-dri dbus dbus-x11 desktop-file-utils fonts-dejavu-core fonts-noto-core
  fonts-material-design-icons-iconfont fonts-noto-color-emoji fonts-wqy-microhei
  libglib2.0-bin gsettings-desktop-schemas libkf5config-bin
)

# One query for the whole list: the usual case (everything present) costs a
# fraction of a second.
declare -A installed=()
while IFS='|' read -r state name; do
  [[ "$state" == ii* ]] && installed["$name"]=1
done < <(dpkg-query -W -f='${db:Status-Abbrev}|${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all build and test packages are present"
