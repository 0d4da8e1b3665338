#!/usr/bin/env bash
# Walks through the README's run command on a virtual display the way its
# paragraph tells a person to: scripts/run.sh starts the account service's
# stand-in and the app; "Continue with email", any address, the code printed
# in the terminal, then the connection button. Passes when the app reports
# the connection. Then it sees the desktop's
# proxy setting point at the mixed port while connected (GNOME's, on a
# settings file of its own) and put back, with no v2ray left, once the run
# command is told to end. The window is driven with xdotool (scripts/setup.sh
# installs it) in a home of its own (signed out, no profiles) on ports of its
# own; every wait has a limit, and whatever it started is stopped.
#
#   bash scripts/check-run.sh                         # builds the dev preset like run.sh
#   VELQOR_RUN_BUILD_DIR=build/ci bash scripts/check-run.sh   # an already built tree
set -euo pipefail
cd "$(dirname "$0")/.."

# The whole walk, building included, on a display of its own.
if [ -z "${VELQOR_RUN_CHECK_INSIDE:-}" ]; then
  exec env VELQOR_RUN_CHECK_INSIDE=1 timeout --kill-after=15 "${VELQOR_RUN_CHECK_LIMIT:-1800}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

work="$(mktemp -d -t velqor-run-check.XXXXXX)"
console="$work/console"
run=""
passed=0

finish() {
  if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
    # run.sh leads a process group of its own: the app, the stand-in, tee.
    kill -TERM -- "-$run" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$run" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$run" 2>/dev/null || true
  fi
  if [ "$passed" -ne 1 ]; then
    echo "--- run command output ---" >&2
    cat "$console" >&2 2>/dev/null || true
    echo "--- app.log ---" >&2
    cat "$XDG_DATA_HOME/Velqor/app.log" >&2 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "check-run: $*" >&2
  exit 1
}

# Waits until the command succeeds, at most $1 seconds.
wait_for() {
  local limit="$1" what="$2"
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within ${limit}s"
    kill -0 "$run" 2>/dev/null || fail "the run command ended before $what"
    sleep 0.2
  done
}

# A loopback port nobody listens on now.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  fail "no free port found"
}

command -v xdotool >/dev/null || fail "xdotool is missing: run scripts/setup.sh"

# A compiler cache outside the fresh home below, should run.sh build.
if command -v ccache >/dev/null && [ -z "${CCACHE_DIR:-}" ]; then
  CCACHE_DIR="$(ccache -k cache_dir)"
  export CCACHE_DIR
fi
mkdir -p "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime"
# A virtual display has no keyring; nothing here needs the elevated helper.
export VELQOR_SECURE_STORE=memory VELQOR_ELEVATION=none
# The system-proxy mode sets GNOME's proxy: in a settings file under the
# private config folder, never the session's own.
export GSETTINGS_BACKEND=keyfile
VELQOR_ACCOUNT_SERVICE_PORT="$(free_port)"
VELQOR_CORE_PORT="$(free_port)"
VELQOR_HELPER_PORT="$(free_port)"
export VELQOR_ACCOUNT_SERVICE_PORT VELQOR_CORE_PORT VELQOR_HELPER_PORT
app_log="$XDG_DATA_HOME/Velqor/app.log"
# The mixed port too, through the app's own preference file.
mixed_port="$(free_port)"
mkdir -p "$XDG_CONFIG_HOME/Velqor"
printf '{"mixed-port": %s}\n' "$mixed_port" >"$XDG_CONFIG_HOME/Velqor/preferences.json"
proxy_setting() {
  printf '%s %s:%s' "$(gsettings get org.gnome.system.proxy mode)" \
    "$(gsettings get org.gnome.system.proxy.socks host)" "$(gsettings get org.gnome.system.proxy.socks port)"
}
before_setting="$(proxy_setting)"

setsid bash scripts/run.sh >"$console" 2>&1 &
run=$!

listening() { grep -q '^velqor-account-service listening on ' "$console"; }
wait_for "${VELQOR_RUN_CHECK_BUILD_LIMIT:-1500}" "account service (build and start)" listening

window=""
find_window() {
  window="$(xdotool search --onlyvisible --name '^Velqor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}
wait_for 60 "Velqor window" find_window
logged() { grep -q "$1" "$app_log" 2>/dev/null; }
wait_for 60 "start-up" logged 'bootstrap took \['

# The points below are where the controls sit in a window of the app's first
# size, 868x668, in window coordinates; each step is checked by what it makes
# the app or the stand-in do.
xdotool windowsize "$window" 868 668
sleep 1
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

email="someone@example.com"
click_at 434 463 # "Continue with email"
sleep 1
click_at 434 294 # the address field
xdotool type --delay 20 "$email"
xdotool key Return
code=""
printed_code() {
  code="$(sed -n "s/^sign-in code for $email: \([0-9]\{6\}\)\$/\1/p" "$console" | tail -n 1)"
  [ -n "$code" ]
}
wait_for 30 "sign-in code on the console" printed_code
# The code field takes the focus when it shows.
sleep 1
xdotool type --delay 20 "$code"
xdotool key Return
wait_for 30 "sign-in" logged 'AuthNotifier: signed in'
served() { grep -q '^account service: GET /sub/[^ ]* -> 200$' "$console"; }
wait_for 30 "subscription download" served
sleep 2

# The connection button; pressed again only when no connection started.
for attempt in 1 2 3; do
  click_at 434 403
  started() { grep -q 'connection status: CONNECTING' "$app_log"; }
  deadline=$((SECONDS + 10))
  until started || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
  started && break
  [ "$attempt" -lt 3 ] || fail "the connection button started no connection"
done
wait_for 30 "connection" logged 'connection status: CONNECTED'
# The core measures the outbounds' latency by itself right after the start:
# no tap is needed for the label to read "Connected".

# While connected in the default system-proxy mode the desktop points at the
# mixed port.
pointed() { [ "$(proxy_setting)" = "'manual' '127.0.0.1':$mixed_port" ]; }
wait_for 15 "system proxy set to the mixed port" pointed

# Told to end, the run command ends the app, which puts the desktop's proxy
# back, and the servers; no v2ray of this run is left.
servers_pid="$(sed -n 's/^local servers listening: .* (v2ray process \([0-9]*\))$/\1/p' "$console" | tail -n 1)"
kill -TERM "$run"
ended() { ! kill -0 "$run" 2>/dev/null; }
deadline=$((SECONDS + 30))
until ended || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
ended || fail "the run command did not end within 30s of SIGTERM"
[ "$(proxy_setting)" = "$before_setting" ] ||
  fail "the system proxy was not put back: $(proxy_setting) (was $before_setting)"
# The servers' v2ray goes with its parent's death signal: give it a moment.
servers_gone() { [ -z "$servers_pid" ] || ! kill -0 "$servers_pid" 2>/dev/null; }
deadline=$((SECONDS + 5))
until servers_gone || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
if ! servers_gone; then
  fail "the local servers' v2ray ($servers_pid) outlived the run command"
fi
# run.sh led a session of its own, which every child of this run is in.
if pgrep -s "$run" -x v2ray >/dev/null 2>&1; then
  fail "a v2ray of this run is still running"
fi

passed=1
echo "check-run: signed in with the code from the console, connected with the desktop proxy at the mixed port, and left nothing running"
