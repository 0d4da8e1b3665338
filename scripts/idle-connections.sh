#!/usr/bin/env bash
# A hostile local program for checking the app's local proxy by hand: opens
# COUNT connections (2,000 unless given) to 127.0.0.1:PORT that never send
# a byte, and holds them for SECONDS (120 unless given) or until Ctrl-C.
#
#   bash scripts/idle-connections.sh 12334
#
# Meanwhile the app should keep working: requests through the mixed port go
# through, and its pages open. The proxy holds at most its cap of them and
# resets each after the handshake limit (see the README).
set -euo pipefail

port="${1:?usage: idle-connections.sh PORT [COUNT] [SECONDS]}"
count="${2:-2000}"
seconds="${3:-120}"

# This shell holds them all: it needs a limit above them.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
if (($(ulimit -n) < count + 64)); then
  echo "idle-connections: this shell may open $(ulimit -n) files, fewer than $count connections" >&2
  exit 1
fi

opened=0
for ((i = 0; i < count; i++)); do
  # Each connect waits for the proxy's kernel to take it (bounded by TCP's
  # own retries); a refused one is counted out.
  if exec {fd}<>"/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
    opened=$((opened + 1))
  fi
done
echo "idle-connections: $opened of $count connections to 127.0.0.1:$port open; holding them ${seconds}s"
sleep "$seconds"
