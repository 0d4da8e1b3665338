#!/usr/bin/env bash
# Sets up the machine, builds Velqor and launches it on the local stand-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/ccache-env.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target velqor App
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running Velqor offscreen with the in-memory secret store (nothing will be shown)."
  export QT_QPA_PLATFORM=offscreen
  export VELQOR_SECURE_STORE=memory
fi
exec ./build/dev/bin/velqor "$@"
