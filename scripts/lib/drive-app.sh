# shellcheck shell=bash disable=SC2154,SC2317  # names the sourcing script sets; functions called through wait_for
# Drives the app's window on a virtual display as a person would, for the
# scripts that run the real app beside the account service's stand-in
# (scripts/check-run.sh, scripts/measure-idle-cpu.sh). Sourced, not run.
#
# The sourcing script sets, before it calls anything here:
#   drive_name     the name its failures start with
#   drive_watched  the process whose end makes every wait fail at once, and
#   drive_watched_what  what it is ("the app", "the run command")
#   console        the file the account service prints to
#   app_log        the app's app.log
# and defines nothing of the names below. Every wait has a limit.

fail() {
  echo "$drive_name: $*" >&2
  exit 1
}

# Waits until the command succeeds, at most $1 seconds.
wait_for() {
  local limit="$1" what="$2"
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within ${limit}s"
    kill -0 "$drive_watched" 2>/dev/null || fail "$drive_watched_what ended before $what"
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

logged() { grep -q "$1" "$app_log" 2>/dev/null; }

window=""
find_window() {
  window="$(xdotool search --onlyvisible --name '^Velqor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}

# Waits for the window and the end of the start-up, then gives the window
# the app's first size, 868x668: the points below are where the controls
# sit in it, in window coordinates.
open_window() {
  wait_for 60 "Velqor window" find_window
  wait_for 60 "start-up" logged 'bootstrap took \['
  xdotool windowsize "$window" 868 668
  sleep 1
}

click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# "Continue with email", the address $1, the code the account service
# printed; then waits until the subscription is downloaded.
sign_in() {
  local email="$1" code=""
  click_at 434 463 # "Continue with email"
  sleep 1
  click_at 434 294 # the address field
  xdotool type --delay 20 "$email"
  xdotool key Return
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
}

# Clicks at $1,$2 until the command after $4 succeeds: up to three clicks,
# each given $3 seconds to show its effect; $4 says what the click should
# have done. A click can land while the window is still busy with what
# came before and be lost; a click that did land is not repeated.
click_until() {
  local x="$1" y="$2" limit="$3" what="$4" deadline
  shift 4
  for _ in 1 2 3; do
    click_at "$x" "$y"
    deadline=$((SECONDS + limit))
    until "$@" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
    "$@" && return 0
  done
  fail "$what"
}

# The connection button; pressed again only when no connection started.
connect() {
  started() { grep -q 'connection status: CONNECTING' "$app_log"; }
  click_until 434 403 10 "the connection button started no connection" started
  wait_for 30 "connection" logged 'connection status: CONNECTED'
}
