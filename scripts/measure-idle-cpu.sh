#!/usr/bin/env bash
# Measures what the home screen costs the processor while the user only looks
# at it: the real app on a virtual display beside the account service's
# stand-in, signed in
# with the code from the account service's console (as scripts/check-run.sh
# does), driven with xdotool to three states, each held on purpose:
#
#   disconnected  home, a subscription stored, not connected
#   connecting    connected, the active outbound not measured yet: the button
#                 reads "Connecting..." and the delay indicator shimmers
#   connected     after a latency measurement: "Connected"
#
# In each state, after a settling pause, it reads the app process's processor
# time (utime + stime of /proc/<pid>/stat, all threads, the in-process
# core included) at the start and the end of a fixed window, and
# prints the share of one core beside the target. gRPC's threads (the
# core's server and the app's client alike) are also shown on their own, so
# that a core or a channel that polls can be told apart from the views.
#
#   bash scripts/measure-idle-cpu.sh                       # build/release/bin
#   VELQOR_CPU_BUILD=build/ci/bin VELQOR_CPU_WINDOW=20 bash scripts/measure-idle-cpu.sh
#   VELQOR_CPU_BACKEND=opengl bash scripts/measure-idle-cpu.sh   # Qt's pick (llvmpipe)
#   VELQOR_CPU_THREADS=1 bash scripts/measure-idle-cpu.sh        # and the busiest threads
#
# Build first: cmake --preset release && cmake --build build/release
#   --target velqor App tavrin-core velqor-account-service
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

if [ -z "${VELQOR_CPU_INSIDE:-}" ]; then
  exec env VELQOR_CPU_INSIDE=1 timeout --kill-after=15 "${VELQOR_CPU_LIMIT:-600}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

build="$(cd "${VELQOR_CPU_BUILD:-build/release/bin}" && pwd)"
window_s="${VELQOR_CPU_WINDOW:-10}"
settle_s="${VELQOR_CPU_SETTLE:-3}"
backend="${VELQOR_CPU_BACKEND:-software}"
for program in velqor velqor-account-service libtavrin-core.so libApp.so; do
  [ -e "$build/$program" ] || { echo "measure-idle-cpu: $build/$program is missing" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "measure-idle-cpu: xdotool is missing" >&2; exit 1; }

work="$(mktemp -d -t velqor-idle-cpu.XXXXXX)"
console="$work/console"
service=""
app=""

stop() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
finish() {
  local status=$?
  stop "$app"
  stop "$service"
  if [ "$status" -ne 0 ]; then
    echo "--- account service ---" >&2
    tail -n 20 "$console" >&2 2>/dev/null || true
    echo "--- app.log ---" >&2
    tail -n 40 "$XDG_DATA_HOME/Velqor/app.log" >&2 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

drive_name=measure-idle-cpu drive_watched_what="the app"
# shellcheck source=scripts/lib/drive-app.sh
source scripts/lib/drive-app.sh

mkdir -p "$work/config" "$work/data" "$work/cache" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" HOME="$work"
export VELQOR_SECURE_STORE=memory VELQOR_ELEVATION=none QT_QPA_PLATFORM=xcb
case "$backend" in
  software) export QT_QUICK_BACKEND=software ;;
  opengl) unset QT_QUICK_BACKEND ;;
  *) fail "VELQOR_CPU_BACKEND is software or opengl" ;;
esac
VELQOR_CORE_PORT="$(free_port)"
VELQOR_HELPER_PORT="$(free_port)"
account_port="$(free_port)"
export VELQOR_CORE_PORT VELQOR_HELPER_PORT
export VELQOR_ACCOUNT_SERVICE_URL="http://127.0.0.1:$account_port"
app_log="$XDG_DATA_HOME/Velqor/app.log"

"$build/velqor-account-service" --listen "127.0.0.1:$account_port" \
  --data "$work/account-service" >"$console" 2>&1 &
service=$!
listening() { grep -q '^velqor-account-service listening on ' "$console"; }
for _ in $(seq 100); do
  listening && break
  sleep 0.1
done
listening || fail "the account service did not start"

"$build/velqor" >"$work/app-output" 2>&1 &
app=$!
drive_watched=$app

open_window
# Away from every control, so that no hover effect stays on.
park_pointer() {
  xdotool mousemove --window "$window" 860 60
}

sign_in someone@example.com

ticks="$(getconf CLK_TCK)"
# Processor time in clock ticks: of the whole process, and of gRPC's threads
# (named "grpc_*", "default-executo", "resolver-exec...", "event_engine", and
# "nexting_thread" for the completion queue behind the client's callback calls).
process_ticks() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$app/stat"
}
core_ticks() {
  local sum=0 task name t
  for task in /proc/"$app"/task/*; do
    name="$(cat "$task/comm" 2>/dev/null)" || continue
    case "$name" in
      grpc* | default-execut* | resolver-execu* | timer_manager* | global_timer* | event_engine* | \
        nexting_thread*)
        t="$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$task/stat" 2>/dev/null)" || continue
        sum=$((sum + t))
        ;;
    esac
  done
  echo "$sum"
}
# Every thread's processor time, "<ticks> <name>" a line.
thread_ticks() {
  local task
  for task in /proc/"$app"/task/*; do
    awk -v name="$(cat "$task/comm" 2>/dev/null)" '{ sub(/^.*\) /, ""); print $12 + $13, name }' \
      "$task/stat" 2>/dev/null || true
  done
}
# The threads that used the processor in the window, busiest first.
busy_threads() {
  awk 'NR == FNR { before[$2] += $1; next } { after[$2] += $1 }
    END { for (n in after) if (after[n] - before[n] > 0) printf "%d %s\n", after[n] - before[n], n }' \
    "$1" "$2" | sort -rn | head -n 6 | awk -v hz="$ticks" -v w="$window_s" \
    '{ printf "    %-18s %5.1f %%\n", $2, 100 * $1 / hz / w }'
}
report=()
measure() {
  local state="$1" target="$2"
  park_pointer
  sleep "$settle_s"
  local start core_start end core_end
  thread_ticks >"$work/threads-before"
  start="$(process_ticks)"
  core_start="$(core_ticks)"
  sleep "$window_s"
  end="$(process_ticks)"
  core_end="$(core_ticks)"
  thread_ticks >"$work/threads-after"
  local line
  line="$(awk -v d=$((end - start)) -v c=$((core_end - core_start)) -v hz="$ticks" \
    -v w="$window_s" -v s="$state" -v t="$target" 'BEGIN {
      p = 100 * d / hz / w; q = 100 * c / hz / w;
      printf "%-13s %7.1f %%   %7.1f %%   %7.1f %%     < %s %%  %s", s, p, q, p - q, t,
        (p < t ? "met" : "MISSED") }')"
  report+=("$line")
  echo "$line"
  if [ -n "${VELQOR_CPU_THREADS:-}" ]; then
    busy_threads "$work/threads-before" "$work/threads-after"
  fi
}

echo "processor time over ${window_s} s windows (${backend} renderer), share of one core:"
echo "state           process   core threads    the rest   target"
measure disconnected 1
sleep 2

connect
measure connecting 15

# The delay indicator under the button measures the latency.
# Each outbound's result: "url test <tag>: <n>ms" or "url test <tag>: failed".
tests() { grep -Ec 'url test .*: ' "$XDG_DATA_HOME/Velqor/box.log" 2>/dev/null || true; }
tested_before="$(tests)"
click_at 434 554
measured() { [ "$(tests)" -gt "$tested_before" ]; }
wait_for 30 "latency measurement" measured
measure connected 1

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
