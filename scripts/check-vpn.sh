#!/usr/bin/env bash
# Walks through the VPN mode as root, entirely inside two network namespaces
# it makes and deletes: a "desktop" one, where the run command (the account
# service's stand-in with its local servers, the app, its core and the
# tunnel helper) runs, and a "remote" one joined to it by a veth pair, whose
# loopback holds the far side's addresses (documentation ranges only;
# nothing leaves the two namespaces): a page on 203.0.113.80 and
# [2001:db8:2::80], and a DNS answerer on 203.0.113.53 that knows page.test.
#
# The desktop's programs, curl here, use no proxy option. The walk signs in
# with the code from the console, picks nothing (the preference file already
# says "vpn"), connects, and sees the helper's table in place towards the
# mixed port with the app in a cgroup of its own; the page carried through
# the chosen local server (its access log names it) from the first moments
# after "Connected"; page.test resolved through the tunnel (the answerer is
# asked over TCP, as only the core asks); an IPv6 connection refused at once
# (ipv4_only); a UDP datagram refused at once under strict routing; another
# server picked on the proxies page carrying the next connection; `kill -9`
# of the helper leaving no table; a connect that launches a new helper;
# disconnect putting direct traffic back; `kill -9` of the app putting it
# back within a second, with no table and no helper left; and, in a second
# run, quit leaving no helper, no table and nothing running in the desktop
# namespace.
#
# The local servers stand in for servers far away, but run in the desktop
# namespace beside the app: like the core, they are kept out of the rules
# (moved into the app's cgroup once the helper made it, and moved back by
# the helper with the app), or what they send on would come back to the
# core.
#
#   sudo bash scripts/check-vpn.sh                         # builds the dev preset like run.sh
#   sudo VELQOR_RUN_BUILD_DIR=build/ci bash scripts/check-vpn.sh   # an already built tree
#   VELQOR_VPN_CHECK_FIGURES=1 ...   also times a large download directly, through
#                                    the mixed port and through the VPN mode
#
# Every wait has a limit; whatever it started is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "check-vpn: needs root (network namespaces and the firewall)" >&2
  exit 1
fi
# The whole walk on a display of its own.
if [ -z "${VELQOR_VPN_CHECK_INSIDE:-}" ]; then
  exec env VELQOR_VPN_CHECK_INSIDE=1 timeout --kill-after=15 "${VELQOR_VPN_CHECK_LIMIT:-1800}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

work="$(mktemp -d -t velqor-vpn-check.XXXXXX)"
console="$work/console"
tag="$$"
desktop="velqor-desktop-$tag"
remote="velqor-remote-$tag"
run=""
passed=0

in_desktop() { nsenter --net="/run/netns/$desktop" "$@"; }
in_remote() { nsenter --net="/run/netns/$remote" "$@"; }

# Ends every process left in a namespace, then the namespace.
drop_namespace() {
  local name="$1" pids
  [ -e "/run/netns/$name" ] || return 0
  pids="$(ip netns pids "$name" 2>/dev/null || true)"
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    for _ in $(seq 50); do
      [ -z "$(ip netns pids "$name" 2>/dev/null)" ] && break
      sleep 0.1
    done
    pids="$(ip netns pids "$name" 2>/dev/null || true)"
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  ip netns del "$name" 2>/dev/null || true
}

finish() {
  if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
    kill -TERM -- "-$run" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$run" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$run" 2>/dev/null || true
  fi
  drop_namespace "$desktop"
  drop_namespace "$remote"
  # A helper killed here could not remove the app's cgroup; it is empty now.
  for dir in /sys/fs/cgroup/velqor-* /sys/fs/cgroup/unified/velqor-*; do
    [ -d "$dir" ] && rmdir "$dir" 2>/dev/null || true
  done
  if [ "$passed" -ne 1 ]; then
    echo "--- run command output ---" >&2
    cat "$console" >&2 2>/dev/null || true
    echo "--- app.log ---" >&2
    cat "$XDG_DATA_HOME/Velqor/app.log" >&2 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

drive_name=check-vpn drive_watched_what="the run command"
# shellcheck source=scripts/lib/drive-app.sh
source scripts/lib/drive-app.sh

for tool in xdotool nft ip nsenter curl python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done

# The two namespaces and the wire between them. Desktop 198.51.100.1 and
# 2001:db8:1::1, remote 198.51.100.2 and 2001:db8:1::2; the remote's
# services on its loopback: 203.0.113.80 (the page) and 2001:db8:2::80.
ip netns add "$desktop"
ip netns add "$remote"
ip link add "vqd$tag" type veth peer name "vqr$tag"
ip link set "vqd$tag" netns "$desktop"
ip link set "vqr$tag" netns "$remote"
in_desktop ip link set lo up
in_desktop ip link set "vqd$tag" up
in_desktop ip addr add 198.51.100.1/30 dev "vqd$tag"
in_desktop ip -6 addr add 2001:db8:1::1/64 dev "vqd$tag" nodad
in_desktop ip route add default via 198.51.100.2
in_desktop ip -6 route add default via 2001:db8:1::2
in_remote ip link set lo up
in_remote ip link set "vqr$tag" up
in_remote ip addr add 198.51.100.2/30 dev "vqr$tag"
in_remote ip -6 addr add 2001:db8:1::2/64 dev "vqr$tag" nodad
in_remote ip addr add 203.0.113.80/32 dev lo
in_remote ip addr add 203.0.113.53/32 dev lo
in_remote ip -6 addr add 2001:db8:2::80/128 dev lo nodad

# The remote page (on IPv4 and IPv6), and a DNS answerer that notes how it
# was asked.
mkdir -p "$work/page"
echo "velqor check-vpn page" >"$work/page/index.html"
in_remote python3 -m http.server --bind 203.0.113.80 --directory "$work/page" 80 \
  >"$work/page.log" 2>&1 &
in_remote python3 -m http.server --bind 2001:db8:2::80 --directory "$work/page" 80 \
  >"$work/page6.log" 2>&1 &
cat >"$work/answerer.py" <<'PY'
import socket, struct, sys, threading
address, log = sys.argv[1], open(sys.argv[2], "a", buffering=1)
def answer(query):
    ident = struct.unpack(">H", query[:2])[0]
    at, labels = 12, []
    while query[at]:
        labels.append(query[at + 1:at + 1 + query[at]].decode())
        at += 1 + query[at]
    kind = struct.unpack(">H", query[at + 1:at + 3])[0]
    name, question = ".".join(labels).lower(), query[12:at + 5]
    if name == "page.test" and kind == 1:
        record = b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton("203.0.113.80")
        return name, struct.pack(">6H", ident, 0x8180, 1, 1, 0, 0) + question + record
    code = 0 if name == "page.test" else 3
    return name, struct.pack(">6H", ident, 0x8180 | code, 1, 0, 0, 0) + question
def datagrams():
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind((address, 53))
    while True:
        query, peer = server.recvfrom(4096)
        name, reply = answer(query)
        log.write("udp " + name + "\n")
        server.sendto(reply, peer)
def stream(client):
    with client:
        client.settimeout(10)
        while True:
            size = client.recv(2, socket.MSG_WAITALL)
            if len(size) < 2:
                return
            name, reply = answer(client.recv(struct.unpack(">H", size)[0], socket.MSG_WAITALL))
            log.write("tcp " + name + "\n")
            client.sendall(struct.pack(">H", len(reply)) + reply)
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((address, 53))
listener.listen(16)
threading.Thread(target=datagrams, daemon=True).start()
while True:
    threading.Thread(target=stream, args=(listener.accept()[0],), daemon=True).start()
PY
in_remote python3 "$work/answerer.py" 203.0.113.53 "$work/dns.log" >"$work/answerer.out" 2>&1 &
# A resolver setting of the desktop's own for curl: the address is the
# answerer's, but whoever answers there decides.
printf 'nameserver 203.0.113.53\noptions timeout:2 attempts:1\n' >"$work/resolv.conf"

page="http://203.0.113.80/"
page6="http://[2001:db8:2::80]/"
# curl as a program that knows of no proxy: no option, no variable.
# shellcheck disable=SC2016  # the inner shell expands them
plain_curl() {
  in_desktop env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY -u HTTPS_PROXY \
    -u ALL_PROXY -u no_proxy -u NO_PROXY unshare --mount sh -c \
    'mount --bind "$0" /etc/resolv.conf && exec curl -s -g "$@"' "$work/resolv.conf" "$@"
}
desktop_curl() { plain_curl --max-time "${2:-3}" -o "$work/fetched" "$1"; }
direct_page() { desktop_curl "$page" 2 && grep -qx "velqor check-vpn page" "$work/fetched"; }
direct_page6() { desktop_curl "$page6" 2 && grep -qx "velqor check-vpn page" "$work/fetched"; }
page_requests() { grep -c '"GET / HTTP' "$work/page.log" || true; }
wait_for_direct() {
  local limit="$1" what="$2"
  local deadline=$((SECONDS + limit))
  until direct_page; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within ${limit}s"
    sleep 0.2
  done
}

# A private home for the app, on the desktop's own loopback ports.
if command -v ccache >/dev/null && [ -z "${CCACHE_DIR:-}" ]; then
  CCACHE_DIR="$(ccache -k cache_dir)"
  export CCACHE_DIR
fi
mkdir -p "$work/config/Velqor" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime"
# Root already: the helper starts without pkexec.
export VELQOR_SECURE_STORE=memory VELQOR_ELEVATION=none GSETTINGS_BACKEND=keyfile
# The desktop namespace is new: every port is free there.
export VELQOR_ACCOUNT_SERVICE_PORT=17079 VELQOR_CORE_PORT=17078 VELQOR_HELPER_PORT=18020
mixed_port=12334
app_log="$XDG_DATA_HOME/Velqor/app.log"
printf '{"mixed-port": %s, "connection-test-url": "%s", "log-level": "info", "proxies_sort_mode": "unsorted", "service-mode": "vpn", "strict-route": true, "remote-dns-address": "tcp://203.0.113.53"}\n' \
  "$mixed_port" "http://127.0.0.1:$VELQOR_ACCOUNT_SERVICE_PORT/generate_204" \
  >"$XDG_CONFIG_HOME/Velqor/preferences.json"

# Before anything runs, the desktop reaches the page directly, on IPv6 too.
wait_for_direct 10 "direct page before the app"
deadline=$((SECONDS + 10))
until direct_page6; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no direct IPv6 page before the app within 10s"
  sleep 0.2
done

start_run_command() {
  : >"$console"
  # nsenter and setsid run in place (no function, no subshell): $! is run.sh,
  # the leader of a session of its own.
  nsenter --net="/run/netns/$desktop" setsid bash scripts/run.sh >"$console" 2>&1 &
  run=$!
  drive_watched=$run
  listening() { grep -q '^velqor-account-service listening on ' "$console"; }
  wait_for "${VELQOR_RUN_CHECK_BUILD_LIMIT:-1500}" "account service (build and start)" listening
  open_window
  sign_in someone@example.com
  sleep 2
}

app_pid() { pgrep -P "$run" -x velqor | head -n 1 || true; }
helper_pid() { pgrep -f "velqor-helper -D /var/lib/velqor tunnel run --watch-pid $1\$" | head -n 1 || true; }
table() { in_desktop nft list table inet velqor 2>/dev/null; }
no_table() { ! table >/dev/null; }
table_in_place() {
  local rules
  rules="$(table)" && grep -q "redirect to :$mixed_port" <<<"$rules"
}
connected_times() { grep -c 'connection status: CONNECTED' "$app_log" 2>/dev/null || true; }

# Connects (the button) and waits for the tunnel towards the mixed port.
connect_vpn() {
  local before
  before="$(connected_times)"
  click_until 434 403 10 "the connection button started no connection" \
    eval '[ "$(connected_times)" -gt "$before" ]'
  wait_for 20 "the helper's table towards the mixed port" table_in_place
  if logged 'falling back to system-proxy'; then
    fail "the app fell back to the system proxy: $(grep -h 'tunnel activate failed' "$app_log" | tail -n 1)"
  fi
}

# The button, then "Disconnect" in its confirmation.
disconnect_vpn() {
  local before
  before="$(grep -c 'connection status: DISCONNECTED' "$app_log" || true)"
  click_at 434 403
  sleep 1
  click_until 603 405 5 "the disconnect confirmation did not disconnect" \
    eval '[ "$(grep -c "connection status: DISCONNECTED" "$app_log" || true)" -gt "$before" ]'
}

# The local servers (one v2ray) into the app's cgroup, beside the core.
servers_pid=""
app_in_its_cgroup() { grep -q "/velqor-$app\$" "/proc/$app/cgroup"; }
keep_servers_out() {
  local app_cgroup root
  wait_for 10 "the app in a cgroup of its own" app_in_its_cgroup
  app_cgroup="$(sed -n 's/^0:://p' "/proc/$app/cgroup")"
  for root in /sys/fs/cgroup/unified /sys/fs/cgroup; do
    if [ -e "$root$app_cgroup/cgroup.procs" ]; then
      echo "$servers_pid" >"$root$app_cgroup/cgroup.procs"
      return
    fi
  done
  fail "no cgroup of the app to keep the local servers out of the rules"
}
connecting_times() { grep -c 'connection status: CONNECTING' "$app_log" 2>/dev/null || true; }
arrivals() { grep -c "^local server: .* accepted tcp:203.0.113.80:80 \[direct-$1\]" "$console" || true; }
last_server() {
  { grep -o "^local server: .* accepted tcp:203.0.113.80:80 \[direct-[a-z]*\]" "$console" || true; } |
    tail -n 1 | sed 's/.*\[direct-\([a-z]*\)\]$/\1/'
}
# Whether the access log (which reaches the console a moment after the
# page) names server $1 more than $2 times.
arrived_at() { [ "$(arrivals "$1")" -gt "$2" ]; }
logged_a_server() { [ -n "$(last_server)" ]; }
# The log's time of its last line saying $1, in ns since midnight.
log_time_ns() {
  grep "$1" "$app_log" | tail -n 1 | awk '{ split($1, t, ":"); printf "%.0f\n", ((t[1] * 60 + t[2]) * 60 + t[3]) * 1e9 }'
}
now_ns() { date +%H:%M:%S.%N | awk '{ split($1, t, ":"); printf "%.0f\n", ((t[1] * 60 + t[2]) * 60 + t[3]) * 1e9 }'; }
vpn_page() { desktop_curl "${1:-$page}" 5 && grep -qx "velqor check-vpn page" "$work/fetched"; }

# First run: signed in, connected in VPN mode.
start_run_command
app="$(app_pid)"
[ -n "$app" ] || fail "no app process under the run command"
servers_pid="$(sed -n 's/^local servers listening: .* (v2ray process \([0-9]*\))$/\1/p' "$console" | tail -n 1)"
[ -n "$servers_pid" ] || fail "the console names no local servers' process"
# From "Connected" (the time app.log gives it) to the first page carried:
# the button, then curl until the page arrives.
before="$(connected_times)"
click_until 434 403 10 "the connection button started no connection" \
  eval '[ "$(connecting_times)" -gt 0 ]'
newly_connected() { [ "$(connected_times)" -gt "$before" ]; }
deadline=$((SECONDS + 20))
until newly_connected; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no \"Connected\" within 20s"
  sleep 0.01
done
logged 'falling back to system-proxy' &&
  fail "the app fell back to the system proxy: $(grep -h 'tunnel activate failed' "$app_log" | tail -n 1)"
# "Connected" comes with the core; the helper's rules follow it, then the
# first page.
keep_servers_out
deadline=$((SECONDS + 10))
until table_in_place; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no table towards the mixed port within 10s of \"Connected\""
  sleep 0.01
done
rules_ns="$(now_ns)"
until vpn_page; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no page carried within 10s of \"Connected\""
  sleep 0.01
done
carried_ns="$(now_ns)"
connected_ns="$(log_time_ns 'connection status: CONNECTED')"
rules_ms=$(((rules_ns - connected_ns) / 1000000))
first_carried_ms=$(((carried_ns - connected_ns) / 1000000))
wait_for 5 "the helper's table towards the mixed port" table_in_place
helper="$(helper_pid "$app")"
[ -n "$helper" ] || fail "no helper watching the app ($app)"
# The app (and so its core and v2ray) in a cgroup of its own, which the
# rules leave alone.
grep -q "/velqor-$app\$" "/proc/$app/cgroup" || fail "the app is not in its own cgroup: $(cat "/proc/$app/cgroup")"
rules="$(table)"
grep -q "socket cgroupv2 level [0-9]* \".*velqor-$app\" return" <<<"$rules" ||
  fail "the rules do not leave the app's cgroup alone: $(table)"
for v2ray in $(pgrep -P "$app" -x v2ray); do
  grep -q "/velqor-$app\$" "/proc/$v2ray/cgroup" || fail "v2ray ($v2ray) is outside the app's cgroup"
done

# The page came through a local server, whose access log names it.
wait_for 5 "the page in a local server's access log" logged_a_server
first_server="$(last_server)"

# A name resolves through the tunnel: the core asks the answerer over TCP
# through the server; curl itself asked over UDP, which nobody else heard.
seen="$(arrivals "$first_server")"
vpn_page "http://page.test/" || fail "no page.test through the VPN mode (DNS: $(tail -n 3 "$work/dns.log" 2>/dev/null))"
grep -qx "tcp page.test" "$work/dns.log" || fail "page.test was not asked through the tunnel: $(cat "$work/dns.log")"
if grep -q "^udp " "$work/dns.log"; then fail "a DNS query went out directly: $(cat "$work/dns.log")"; fi
wait_for 5 "page.test's page at the local $first_server server" arrived_at "$first_server" "$seen"

# IPv6 under ipv4_only: refused at once, nothing reaches the page.
page6_requests() { grep -c '"GET / HTTP' "$work/page6.log" || true; }
seen="$(page6_requests)"
start_ns=$(date +%s%N)
if desktop_curl "$page6" 5; then fail "an IPv6 connection went through under ipv4_only"; fi
refused_ms=$((($(date +%s%N) - start_ns) / 1000000))
[ "$refused_ms" -lt 1000 ] || fail "the IPv6 connection took ${refused_ms}ms to fail"
[ "$(page6_requests)" -eq "$seen" ] || fail "an IPv6 request reached the page under ipv4_only"

# Strict routing: a UDP datagram for the internet is refused at once.
if in_desktop timeout 5 bash -c 'echo ping >/dev/udp/203.0.113.80/9' 2>"$work/udp"; then
  fail "a UDP datagram to 203.0.113.80 went out under strict routing"
fi
grep -q "Operation not permitted" "$work/udp" || fail "the datagram was not refused: $(cat "$work/udp")"

# Another server, picked on the proxies page (the toolbar's last button;
# tiles in the core's order, three to a row: "auto", VLESS, VMess), carries
# the next connection; Escape leads back home.
if [ "$first_server" = vless ]; then
  chosen=vmess chosen_name=VMess tile_x=721
else
  chosen=vless chosen_name=VLESS tile_x=434
fi
click_at 840 24
sleep 2
selected() { grep -q "outbound selected: select -> Local $chosen_name\$" "$app_log"; }
click_until "$tile_x" 88 5 "the proxies page did not select Local $chosen_name" selected
seen="$(arrivals "$chosen")"
vpn_page || fail "no page after picking Local $chosen_name"
wait_for 5 "the next page at the local $chosen server" arrived_at "$chosen" "$seen"
xdotool key --window "$window" Escape
sleep 1

# Throughput, when asked: one large file directly, through the mixed port
# and through the VPN mode, from the same remote server.
figures=""
if [ -n "${VELQOR_VPN_CHECK_FIGURES:-}" ]; then
  size_mib="${VELQOR_VPN_CHECK_FIGURES_MIB:-512}"
  head -c "$((size_mib * 1024 * 1024))" /dev/zero >"$work/page/large"
  rate() { # MiB/s of one download with curl's options $@
    local bytes_per_s
    bytes_per_s="$(in_desktop curl -s -g -o /dev/null -w '%{speed_download}' --max-time 120 "$@" "http://203.0.113.80/large")"
    echo "$((${bytes_per_s%.*} / 1048576))"
  }
  vpn_rate="$(plain_curl -o /dev/null -w '%{speed_download}' --max-time 120 "http://203.0.113.80/large")"
  vpn_rate="$((${vpn_rate%.*} / 1048576))"
  mixed_rate="$(rate --socks5 "127.0.0.1:$mixed_port")"
  figures="$size_mib MiB: VPN mode $vpn_rate MiB/s, mixed port $mixed_rate MiB/s"
fi

# kill -9 of the helper: the kernel drops its table with it; the next
# connect launches a new helper.
kill -KILL "$helper"
wait_for 2 "the table gone with the killed helper" no_table
wait_for_direct 5 "direct page after the helper's kill"
disconnect_vpn
connect_vpn
keep_servers_out
helper="$(helper_pid "$app")"
[ -n "$helper" ] || fail "no new helper after the reconnect"

# Disconnect: the rules go, traffic is direct again.
disconnect_vpn
wait_for 5 "the table gone after the disconnect" no_table
wait_for_direct 5 "direct page after the disconnect"
if [ -n "$figures" ]; then
  figures="$figures, direct $(rate --noproxy '*') MiB/s"
  rm -f "$work/page/large"
fi
kill -0 "$helper" || fail "the helper ended with the disconnect (it stays for the next connect)"

# kill -9 of the app: the helper sees it at once and removes the rules.
connect_vpn
start_ns=$(date +%s%N)
kill -KILL "$app"
deadline=$((SECONDS + 5))
until no_table; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the table outlived the app by 5s"
  sleep 0.01
done
restored_ms=$((($(date +%s%N) - start_ns) / 1000000))
[ "$restored_ms" -le 1000 ] || fail "the table outlived the app by ${restored_ms}ms"
direct_page || fail "no direct page right after the app's kill"
helper_gone() { ! kill -0 "$helper" 2>/dev/null; }
wait_for_helper_end() {
  local deadline=$((SECONDS + 5))
  until helper_gone; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the helper outlived the app"
    sleep 0.1
  done
}
wait_for_helper_end
deadline=$((SECONDS + 30))
while kill -0 "$run" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
kill -0 "$run" 2>/dev/null && fail "the run command outlived its app"

# Second run: quit while connected leaves nothing behind.
start_run_command
app="$(app_pid)"
connect_vpn
helper="$(helper_pid "$app")"
[ -n "$helper" ] || fail "no helper watching the app ($app)"
kill -TERM "$run"
deadline=$((SECONDS + 30))
while kill -0 "$run" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
kill -0 "$run" 2>/dev/null && fail "the run command did not end within 30s of SIGTERM"
wait_for_helper_end
no_table || fail "a table is left after quit: $(table)"
# The session bus that X autolaunched for the display (dbus-launch and its
# dbus-daemon) ends with the display, not with the app.
left="$(ip netns pids "$desktop" | while read -r pid; do
  cmd="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)"
  case "$cmd" in
    "" | "dbus-launch --autolaunch "* | "/usr/bin/dbus-daemon "*) ;;
    *) echo "$pid $cmd" ;;
  esac
done)"
[ -z "$left" ] || fail "still running in the desktop namespace: $left"
wait_for_direct 5 "direct page after quit"

passed=1
echo "check-vpn: connected in VPN mode with the helper's table at the mixed port and the app in its own" \
  "cgroup, saw the rules in place ${rules_ms}ms and the page carried through the local $first_server" \
  "server ${first_carried_ms}ms after \"Connected\", page.test resolved through the tunnel, IPv6 refused in ${refused_ms}ms, UDP refused under" \
  "strict routing, the next page through the $chosen server picked on the proxies page, no table after" \
  "kill -9 of the helper, direct traffic after disconnect and ${restored_ms}ms after kill -9 of the app," \
  "and nothing left after quit"
[ -z "$figures" ] || echo "check-vpn: throughput, $figures"
