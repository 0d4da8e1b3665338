#!/usr/bin/env bash
# Walks through the README's run command on a virtual display the way its
# paragraph tells a person to: scripts/run.sh starts the account service's
# stand-in and the app; "Continue with email", any address, the code printed
# in the terminal, then the connection button. Passes when the app reports
# the connection and the core has measured the local servers (through an
# empty page of the account service's, so no outside address is needed);
# then it browses a loopback page of its own through the mixed port, by
# SOCKS5 and by HTTP, and sees the requests arrive at the local server
# through the protocol "auto" chose; picks another server on the proxies page
# and sees the next request take it; kills the core's engine (kill -9) and
# sees it started again and the next request carried; stops the local
# servers and sees the app's latency test of that server fail. It sees the desktop's proxy setting
# point at the mixed port while connected (GNOME's, on a settings file of its
# own) and put back, with no v2ray left, once the run command is told to end.
# The window is driven with xdotool (scripts/setup.sh installs it) in a home
# of its own (signed out, no profiles) on ports of its own; every wait has a
# limit, and whatever it started is stopped.
#
#   bash scripts/check-run.sh                         # builds the ci preset like run.sh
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
page_server=""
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
  if [ -n "$page_server" ]; then
    kill -TERM "$page_server" 2>/dev/null || true
    wait "$page_server" 2>/dev/null || true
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

drive_name=check-run drive_watched_what="the run command"
# shellcheck source=scripts/lib/drive-app.sh
source scripts/lib/drive-app.sh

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
# Through the app's own preference file: the mixed port; the latency test on
# the account service's empty page, reached through each server; the core's
# log at the information level, where it tells each test's outcome; the proxies in
# the core's order.
mixed_port="$(free_port)"
mkdir -p "$XDG_CONFIG_HOME/Velqor"
printf '{"mixed-port": %s, "connection-test-url": "%s", "log-level": "info", "proxies_sort_mode": "unsorted"}\n' \
  "$mixed_port" "http://127.0.0.1:$VELQOR_ACCOUNT_SERVICE_PORT/generate_204" \
  >"$XDG_CONFIG_HOME/Velqor/preferences.json"
proxy_setting() {
  printf '%s %s:%s' "$(gsettings get org.gnome.system.proxy mode)" \
    "$(gsettings get org.gnome.system.proxy.socks host)" "$(gsettings get org.gnome.system.proxy.socks port)"
}
before_setting="$(proxy_setting)"

# The page browsed through the proxy, on a loopback port of its own.
page_port="$(free_port)"
mkdir -p "$work/page"
echo "velqor check-run page" >"$work/page/index.html"
python3 -m http.server --bind 127.0.0.1 --directory "$work/page" "$page_port" >"$work/page.log" 2>&1 &
page_server=$!
page="http://127.0.0.1:$page_port/"

setsid bash scripts/run.sh >"$console" 2>&1 &
run=$!
drive_watched=$run

listening() { grep -q '^velqor-account-service listening on ' "$console"; }
wait_for "${VELQOR_RUN_CHECK_BUILD_LIMIT:-1500}" "account service (build and start)" listening

open_window
sign_in someone@example.com
sleep 2

connect

# While connected in the default system-proxy mode the desktop points at the
# mixed port.
pointed() { [ "$(proxy_setting)" = "'manual' '127.0.0.1':$mixed_port" ]; }
wait_for 15 "system proxy set to the mixed port" pointed

# The core measures the servers by itself right after the start, no tap
# needed; "auto" then sends new connections to the fastest (the first of
# equals, in the subscription's order: VLESS, VMess, Trojan, Shadowsocks).
names="VLESS VMess Trojan Shadowsocks"
measured_line() { grep -o "url test Local $1: [0-9]*ms\$" "$app_log" 2>/dev/null | tail -n 1; }
all_measured() {
  local name
  for name in $names; do
    [ -n "$(measured_line "$name")" ] || return 1
  done
}
wait_for 30 "latency of the four local servers" all_measured
fastest="$(for name in $names; do measured_line "$name"; done |
  sed 's/^url test Local \([A-Za-z]*\): \([0-9]*\)ms$/\1 \2/' |
  awk 'NR == 1 || $2 < best { best = $2; name = $1 } END { print tolower(name) }')"

# A loopback page through the mixed port arrives at the local server through
# the protocol of the chosen server: its access log (on the run command's
# console) names the protocol by the outbound that sent the request on.
direct_page() { curl -s --noproxy '*' -o /dev/null --max-time 2 "$page"; }
wait_for 20 "the loopback page" direct_page
arrivals() { grep -c "^local server: .* accepted tcp:127.0.0.1:$page_port \[direct-$1\]" "$console" || true; }
fetch() {
  local protocol="$1" seen answered
  shift
  seen="$(arrivals "$protocol")"
  answered="$(curl -s --noproxy '' -o "$work/fetched" -w '%{http_code}' --max-time 10 "$@" "$page" || true)"
  if [ "$answered" != 200 ] || ! grep -qx "velqor check-run page" "$work/fetched"; then
    fail "no page through the mixed port with $* (got '$answered')"
  fi
  arrived() { [ "$(arrivals "$protocol")" -gt "$seen" ]; }
  wait_for 10 "request through $* at the local $protocol server" arrived
}
fetch "$fastest" --socks5-hostname "127.0.0.1:$mixed_port"
fetch "$fastest" --proxy "http://127.0.0.1:$mixed_port"

# Another server, picked on the proxies page (the toolbar's last button). Its
# tiles stand in the core's order, three to a row of the window's width:
# "auto", VLESS, VMess on the first.
if [ "$fastest" = vless ]; then
  chosen=vmess chosen_name=VMess tile_x=721
else
  chosen=vless chosen_name=VLESS tile_x=434
fi
click_at 840 24
sleep 2
selected() { grep -q "outbound selected: select -> Local $chosen_name\$" "$app_log"; }
click_until "$tile_x" 88 5 "the proxies page did not select Local $chosen_name" selected
fetch "$chosen" --socks5-hostname "127.0.0.1:$mixed_port"

# The engine killed while connected: the core starts it again in place, the
# connection stays up, and the next request is carried again.
servers_pid="$(sed -n 's/^local servers listening: .* (v2ray process \([0-9]*\))$/\1/p' "$console" | tail -n 1)"
[ -n "$servers_pid" ] || fail "the console names no local servers' process"
engine_pid() { pgrep -s "$run" -x v2ray | grep -vx "$servers_pid" | head -n 1; }
engine="$(engine_pid)"
[ -n "$engine" ] || fail "no engine of the core is running"
restarts() { grep -c "engine started again\$" "$app_log" || true; }
losses() { grep -c "connection status: CONNECTION FAILURE" "$app_log" || true; }
restarts_before="$(restarts)"
losses_before="$(losses)"
kill -KILL "$engine"
restarted() {
  local now
  now="$(engine_pid)"
  [ "$(restarts)" -gt "$restarts_before" ] && [ -n "$now" ] && [ "$now" != "$engine" ]
}
wait_for 15 "the engine started again after kill -9" restarted
[ "$(losses)" -eq "$losses_before" ] ||
  fail "the connection was reported lost although the engine came back"
fetch "$chosen" --socks5-hostname "127.0.0.1:$mixed_port"

# With the local servers gone, the latency test of the proxies page's button
# fails for the chosen server, and the app's log says so.
kill -TERM "$servers_pid"
servers_gone() { ! kill -0 "$servers_pid" 2>/dev/null; }
wait_for 10 "end of the local servers" servers_gone
failures() { grep -c "url test Local $chosen_name: failed\$" "$app_log" || true; }
failed_before="$(failures)"
test_failed() { [ "$(failures)" -gt "$failed_before" ]; }
click_until 824 624 10 "no failed latency test of Local $chosen_name after the servers ended" test_failed

# Told to end, the run command ends the app, which puts the desktop's proxy
# back, and the account service; no v2ray of this run is left.
kill -TERM "$run"
ended() { ! kill -0 "$run" 2>/dev/null; }
deadline=$((SECONDS + 30))
until ended || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
ended || fail "the run command did not end within 30s of SIGTERM"
[ "$(proxy_setting)" = "$before_setting" ] ||
  fail "the system proxy was not put back: $(proxy_setting) (was $before_setting)"
# run.sh led a session of its own, which every child of this run is in.
if pgrep -s "$run" -x v2ray >/dev/null 2>&1; then
  fail "a v2ray of this run is still running"
fi

passed=1
echo "check-run: signed in with the code from the console, connected with the desktop proxy at the mixed port," \
  "browsed through the local $fastest server by SOCKS5 and HTTP and through the $chosen server picked on the" \
  "proxies page, saw the engine started again after kill -9 and traffic carried again, saw the latency test" \
  "fail once the servers ended, and left nothing running"
