#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. The console
# gets the compiler's own messages, what failed, and one line that sums up
# the run; every log stays in build/ci/test-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/ccache-env.sh
cmake --preset ci >/dev/null
# Without its progress lines the build prints only what the compiler says.
cmake --build --preset ci -- --quiet

logs=build/ci/test-logs
rm -rf "$logs"
mkdir -p "$logs"
summary=()
failed=0

# Runs one stage with its output in a log of its own; prints the log's lines
# that matter only when the stage fails.
stage() {
  local name="$1" filter="$2"
  shift 2
  local log="$logs/$name.log"
  if "$@" >"$log" 2>&1; then
    return 0
  fi
  failed=1
  echo "=== $name failed; its log: $log" >&2
  grep -Ev "$filter" "$log" | tail -n 400 >&2 || true
  return 1
}

# As many tests at once as there are cores: more starves the timing-sensitive ones.
if stage ctest ' Passed +[0-9.]+ sec$|^ *Start +[0-9]+:' \
  ctest --preset ci -j "$(nproc)"; then
  summary+=("ctest: $(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/ctest.log")")
else
  summary+=("ctest: FAILED ($(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$logs/ctest.log" || echo "see its log"))")
fi

# ctest runs every test in a process of its own; these runners must also pass
# with all their tests in one process, which shows state one test leaves
# behind for the next.
for runner in app_tests host_tests; do
  if stage "$runner" '^$' "build/ci/bin/$runner" --gtest_brief=1; then
    summary+=("$runner in one process: $(grep -Eo '[0-9]+ tests? from [0-9]+ test suites? ran' "$logs/$runner.log" | tail -n 1), all passed")
  else
    summary+=("$runner in one process: FAILED")
  fi
done

# The README's run command, walked through on a virtual display from the tree
# built above: sign in with the code printed on the console, then connect.
if stage run-command '^$' env VELQOR_RUN_BUILD_DIR=build/ci bash scripts/check-run.sh; then
  summary+=("run command: $(tail -n 1 "$logs/run-command.log")")
else
  summary+=("run command: FAILED")
fi

verdict="all passed"
[ "$failed" -eq 0 ] || verdict="FAILED"
joined="$(printf '%s; ' "${summary[@]}")"
echo "test command: $verdict: ${joined%; }"
exit "$failed"
