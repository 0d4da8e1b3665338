#!/usr/bin/env bash
# Writes src/app/startup-order.txt: the functions of libApp that a first
# launch runs up to its first frame, one mangled name a line, sorted. The link
# of libApp.so lays these out first in its code, so start-up touches a few
# contiguous pages of code instead of pages all over the library (the
# start-up benchmark's peak memory shows the difference).
#
# It runs the built `velqor` under valgrind's call counter, offscreen, with
# its own empty data, configuration and temp folders (as a first run), until
# the first frame after "bootstrap took", and lists every libApp function the
# counter saw. Run it again after large changes to start-up; a stale list
# costs memory, never correctness (names no longer there are skipped).
#
#   cmake --preset release && cmake --build build/release --target velqor App tavrin-core
#   bash scripts/update-startup-order.sh              # build/release/bin
#   VELQOR_ORDER_BUILD=build/ci/bin bash scripts/update-startup-order.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$(cd "${VELQOR_ORDER_BUILD:-build/release/bin}" && pwd)"
out="$root/src/app/startup-order.txt"
command -v valgrind >/dev/null || { echo "update-startup-order: valgrind is not installed" >&2; exit 1; }
[ -x "$build/velqor" ] || { echo "update-startup-order: $build/velqor is missing" >&2; exit 1; }

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
for folder in XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR TMPDIR; do
  mkdir -m 700 "$sandbox/$folder"
done
counts="$sandbox/callgrind.out"
log="$sandbox/velqor.log"

env -u QT_LOGGING_RULES HOME="$sandbox" \
  XDG_DATA_HOME="$sandbox/XDG_DATA_HOME" XDG_CONFIG_HOME="$sandbox/XDG_CONFIG_HOME" \
  XDG_CACHE_HOME="$sandbox/XDG_CACHE_HOME" XDG_RUNTIME_DIR="$sandbox/XDG_RUNTIME_DIR" \
  TMPDIR="$sandbox/TMPDIR" QT_QPA_PLATFORM=offscreen \
  VELQOR_SECURE_STORE=memory VELQOR_ELEVATION=none \
  QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true" \
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$counts" \
  "$build/velqor" >"$log" 2>&1 &
pid=$!

# The first frame after the bootstrap line, at most two minutes (valgrind
# runs the program some fifty times slower).
deadline=$((SECONDS + 120))
until awk '/bootstrap took/ { seen = 1; next } seen && /qt\.scenegraph\.time\.renderloop/ { found = 1 }
           END { exit !found }' "$log"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log" >&2
    echo "update-startup-order: velqor ended before its first frame" >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    echo "update-startup-order: no first frame within 120 s" >&2
    exit 1
  fi
  sleep 0.5
done
# The app quits on SIGTERM (SIGINT it leaves alone), and valgrind writes its
# counts as it ends.
kill -TERM "$pid"
wait "$pid" || true
[ -s "$counts" ] || { echo "update-startup-order: valgrind wrote no counts" >&2; exit 1; }

# Callgrind names an object or function in full once, then by its number:
# "ob=(3) /path/libApp.so", later "ob=(3)"; the same for fn, cob and cfn.
awk '
  function remember(table, line,    number, rest) {
    number = line; sub(/^[a-z]+=\(/, "", number); sub(/\).*$/, "", number)
    rest = line; sub(/^[a-z]+=\([0-9]+\) ?/, "", rest)
    if (rest != "") { table[number] = rest }
    return number
  }
  /^ob=\(/ { current = objects[remember(objects, $0)]; next }
  /^cob=\(/ { remember(objects, $0); next }
  /^fn=\(/ { name = functions[remember(functions, $0)]; if (current ~ /\/libApp\.so$/) { used[name] = 1 }; next }
  /^cfn=\(/ { remember(functions, $0); next }
  END { for (name in used) { sub(/'"'"'[0-9]+$/, "", name); if (name !~ /^0x/) { print name } } }
' "$counts" | LC_ALL=C sort -u >"$out.tmp"
mv "$out.tmp" "$out"
echo "update-startup-order: $(wc -l <"$out") functions in ${out#"$root"/}"
