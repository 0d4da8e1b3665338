#!/usr/bin/env bash
# Runs test runners with all their tests in one process, many times over,
# while a CPU hog per core keeps every core busy: the timing a cold, loaded
# machine gives and a quiet rerun does not. Prints one line per run and,
# at the end, each runner's failure rate; the log of every failed run is
# kept (its crash report names the test that was running).
#
#   scripts/stress-one-process.sh [-n RUNS] [-j PARALLEL] [-b BIN_DIR]
#                                 [-o LOG_DIR] [-t HOG_SECONDS] [-p] [RUNNER...]
#
#   -n  runs of each runner (30)
#   -j  runs at once (1)
#   -b  the folder with the built runners (build/ci/bin)
#   -o  where the logs of failed runs go (build/ci/stress-logs)
#   -t  the most seconds the hogs may run (7200); each hog also ends with
#       this script, however it ends
#   -p  also poison freed memory (glibc's MALLOC_PERTURB_): a use after
#       free reads the poison at once instead of waiting for the memory to
#       be handed out again
#   RUNNER  app_tests and host_tests unless named
#
# Build the runners first (cmake --build --preset ci --target app_tests
# host_tests). Exits 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=30
parallel=1
bin_dir=build/ci/bin
log_dir=build/ci/stress-logs
hog_seconds=7200
poison=
while getopts "n:j:b:o:t:p" option; do
  case "$option" in
    n) runs="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    b) bin_dir="$OPTARG" ;;
    o) log_dir="$OPTARG" ;;
    t) hog_seconds="$OPTARG" ;;
    p) poison=165 ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
runners=("$@")
[ ${#runners[@]} -gt 0 ] || runners=(app_tests host_tests)
for runner in "${runners[@]}"; do
  if [ ! -x "$bin_dir/$runner" ]; then
    echo "no runner $bin_dir/$runner: build it first" >&2
    exit 2
  fi
done
mkdir -p "$log_dir"
# A run that hangs ends here rather than holding the hogs (ctest's limit).
run_limit=1200

hogs=()
stop_hogs() {
  local pid
  for pid in "${hogs[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${hogs[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  hogs=()
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$(nproc)"); do
  timeout "$hog_seconds" sh -c 'while :; do :; done' &
  hogs+=("$!")
done
echo "$(nproc) CPU hogs for at most ${hog_seconds}s; $runs runs of ${runners[*]}, $parallel at once${poison:+, freed memory poisoned}"

# One run: its log, its outcome on one line. A run passed when the runner
# exited 0 and googletest's closing lines say every test passed.
run_once() {
  local runner="$1" index="$2"
  local log="$log_dir/$runner-$index.log" started status verdict
  started=$(date +%s)
  status=0
  MALLOC_PERTURB_="$poison" timeout -s KILL "$run_limit" \
    sh tests/runners/run-in-one-process.sh "$bin_dir/$runner" "$log" || status=$?
  local ran passed
  ran=$(grep -Eo '^\[==========\] [0-9]+ tests? from .* ran' "$log" | tail -n 1 |
    grep -Eo '[0-9]+' | head -n 1 || true)
  passed=$(grep -Eo '^\[  PASSED  \] [0-9]+' "$log" | tail -n 1 | grep -Eo '[0-9]+$' || true)
  if [ "$status" -eq 0 ] && [ -n "$ran" ] && [ "${passed:-0}" -eq "$ran" ]; then
    verdict=passed
    rm -f "$log"
  elif [ "$status" -gt 128 ]; then
    local crash
    crash=$(grep -m 1 -Eo '^\*\*\* fatal signal .*' "$log" | sed 's/^\*\*\* //' || true)
    verdict="FAILED: signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128)))"
    verdict+="${crash:+ ($crash)}, log $log"
  else
    verdict="FAILED: exit $status, $((${ran:-0} - ${passed:-0})) tests failed, log $log"
  fi
  echo "$runner run $index: $verdict ($(($(date +%s) - started))s)"
}

run_pids=()
running() {
  local count=0 pid
  for pid in "${run_pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      count=$((count + 1))
    fi
  done
  echo "$count"
}
results="$log_dir/results.txt"
: >"$results"
for runner in "${runners[@]}"; do
  for index in $(seq "$runs"); do
    while [ "$(running)" -ge "$parallel" ]; do
      wait -n || true
    done
    run_once "$runner" "$index" | tee -a "$results" &
    run_pids+=("$!")
  done
done
for pid in "${run_pids[@]}"; do
  wait "$pid" || true
done
stop_hogs

failed=0
for runner in "${runners[@]}"; do
  failures=$(grep -c "^$runner run [0-9]*: FAILED" "$results" || true)
  echo "$runner: $failures of $runs runs failed"
  [ "$failures" -eq 0 ] || failed=1
done
exit "$failed"
