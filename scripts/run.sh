#!/usr/bin/env bash
# Sets up the machine, builds Velqor and launches it beside the account
# service's local stand-in.
# The account service's stand-in runs beside the app (its data under the
# user's data directory) with the local servers it hands out (v2ray: VLESS,
# VMess, Trojan and Shadowsocks on loopback ports, free ones unless
# VELQOR_LOCAL_<VLESS|VMESS|TROJAN|SHADOWSOCKS>_PORT says), and all of them
# stop when the app ends, or when this script is told to end (SIGTERM,
# SIGINT, SIGHUP); the service prints the e-mailed sign-in code in this
# terminal.
#
# VELQOR_RUN_BUILD_DIR=<build tree> runs from a tree the caller has set up and
# configured already, building only what is missing there, instead of setting
# up the machine and building the ci preset (the test command's tree too, so
# running both builds the sources once).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${VELQOR_RUN_BUILD_DIR:-}" ]; then
  build="$VELQOR_RUN_BUILD_DIR"
else
  bash scripts/setup.sh
  source scripts/ccache-env.sh
  build=build/ci
  # Configure only a new tree, or one whose presets changed since: the build
  # below configures again by itself when a CMake file or the set of sources
  # changes.
  if [ ! -f "$build/build.ninja" ] || [ CMakePresets.json -nt "$build/CMakeCache.txt" ]; then
    cmake --preset ci >/dev/null
  fi
fi
cmake --build "$build" --target velqor App velqor-helper velqor-account-service

port="${VELQOR_ACCOUNT_SERVICE_PORT:-17079}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/velqor-account-service"
console="$(mktemp -t velqor-account-service.XXXXXX)"
local_servers="${VELQOR_LOCAL_VLESS_PORT:-0},${VELQOR_LOCAL_VMESS_PORT:-0}"
local_servers+=",${VELQOR_LOCAL_TROJAN_PORT:-0},${VELQOR_LOCAL_SHADOWSOCKS_PORT:-0}"
"$build/bin/velqor-account-service" --listen "127.0.0.1:$port" --data "$data" \
  --local-servers "$local_servers" > >(tee "$console") &
service=$!
stop_service() {
  kill "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
  rm -f "$console"
}
trap stop_service EXIT

# Wait until it listens, or report why it did not.
for _ in $(seq 200); do
  grep -q '^velqor-account-service listening on ' "$console" && break
  if ! kill -0 "$service" 2>/dev/null; then
    echo "The local account service did not start (see above). If port $port is in use," \
      "stop the program using it or pick another port: VELQOR_ACCOUNT_SERVICE_PORT=<port> bash scripts/run.sh" \
      "(and VELQOR_LOCAL_<VLESS|VMESS|TROJAN|SHADOWSOCKS>_PORT for the local servers)." >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^velqor-account-service listening on ' "$console"; then
  echo "The local account service did not start listening on port $port." >&2
  exit 1
fi
export VELQOR_ACCOUNT_SERVICE_URL="http://127.0.0.1:$port"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running Velqor offscreen with the in-memory secret store (nothing will be shown)."
  export QT_QPA_PLATFORM=offscreen
  export VELQOR_SECURE_STORE=memory
fi
# The app runs as a child this script waits for, so that a signal to the
# script reaches the app (which quits and puts the desktop's proxy back)
# before the servers stop.
"$build/bin/velqor" "$@" &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true' TERM INT HUP
status=0
while kill -0 "$app" 2>/dev/null; do
  status=0
  wait "$app" || status=$?
done
exit "$status"
