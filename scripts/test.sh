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
# Tests counted over every stage, for the closing line.
tests_passed=0
tests_failed=0
count() {
  tests_passed=$((tests_passed + $1))
  tests_failed=$((tests_failed + $2))
}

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
  grep -Ev "$filter" "$log" | tail -n 400 | bash scripts/lib/symbolize-trace.sh >&2 || true
  return 1
}

# Every tracked C++ source laid out as .clang-format says.
if stage format '^$' bash scripts/check-format.sh; then
  summary+=("format: all laid out")
  count 1 0
else
  summary+=("format: FAILED")
  count 0 1
fi

# As many tests at once as there are cores: more starves the timing-sensitive
# ones. Among them, app_tests and host_tests also run with all their tests in
# one process (<runner>.AllTestsInOneProcess), each writing its own log here.
one_process=(app_tests host_tests)
if stage ctest ' Passed +[0-9.]+ sec$|^ *Start +[0-9]+:' \
  ctest --preset ci -j "$(nproc)"; then
  summary+=("ctest: $(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/ctest.log")")
else
  summary+=("ctest: FAILED ($(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$logs/ctest.log" || echo "see its log"))")
fi
# "N tests failed out of M"; without that line ctest did not finish: one
# failure. The one-process runs are counted by their own tests below.
if read -r ctest_failed ctest_total < <(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$logs/ctest.log" |
  tail -n 1 | awk '{print $1, $NF}'); then
  wrappers_failed=$(grep -Ec '^[[:space:]]*[0-9]+ - [a-z_]+\.AllTestsInOneProcess ' "$logs/ctest.log" || true)
  count $((ctest_total - ${#one_process[@]} - (ctest_failed - wrappers_failed))) \
    $((ctest_failed - wrappers_failed))
else
  count 0 1
fi

for runner in "${one_process[@]}"; do
  log="$logs/$runner.log"
  # googletest's closing "[==========] N tests from M test suites ran." and
  # "[  PASSED  ] N tests." (--gtest_brief drops the list of failures); a
  # runner that ended without them counts as one failure.
  runner_ran=$(grep -Eo '^\[==========\] [0-9]+ tests? from .* ran' "$log" 2>/dev/null | tail -n 1 |
    grep -Eo '[0-9]+' | head -n 1 || true)
  runner_passed=$(grep -Eo '^\[  PASSED  \] [0-9]+' "$log" 2>/dev/null | tail -n 1 | grep -Eo '[0-9]+$' || true)
  if [ -n "$runner_ran" ] && [ "${runner_passed:-0}" -eq "$runner_ran" ]; then
    summary+=("$runner in one process: $(grep -Eo '[0-9]+ tests? from [0-9]+ test suites? ran' "$log" | tail -n 1), all passed")
    count "$runner_passed" 0
    continue
  fi
  failed=1
  # A runner that died on a signal names the test it was running.
  crash=$(grep -m 1 -Eo '^\*\*\* fatal signal .*' "$log" 2>/dev/null | sed 's/^\*\*\* //' || true)
  summary+=("$runner in one process: FAILED${crash:+ ($crash)}")
  if [ -n "$runner_ran" ]; then
    count "${runner_passed:-0}" $((runner_ran - ${runner_passed:-0}))
  else
    count 0 1
  fi
  echo "=== $runner in one process failed; its log: $log" >&2
  if [ -f "$log" ]; then
    # The last lines, the test it was running, and a crash's stack trace.
    tail -n 400 "$log" | bash scripts/lib/symbolize-trace.sh >&2
  else
    echo "(no log: the runner did not start)" >&2
  fi
done

# The README's run command, walked through on a virtual display from the tree
# built above: sign in with the code printed on the console, then connect.
if stage run-command '^$' env VELQOR_RUN_BUILD_DIR=build/ci bash scripts/check-run.sh; then
  summary+=("run command: $(tail -n 1 "$logs/run-command.log")")
  count 1 0
else
  summary+=("run command: FAILED")
  count 0 1
fi

# The VPN mode, walked through as root inside network namespaces of its own
# (scripts/check-vpn.sh): a program with no proxy setting carried through
# the chosen server, names resolved through the tunnel, IPv6 and other UDP
# refused; the helper's rules gone after disconnect, quit and kill -9 of the
# app or the helper.
if [ "$(id -u)" -ne 0 ]; then
  summary+=("VPN walk-through: skipped (needs root)")
elif stage vpn-walk '^$' env VELQOR_RUN_BUILD_DIR=build/ci bash scripts/check-vpn.sh; then
  summary+=("VPN walk-through: $(tail -n 1 "$logs/vpn-walk.log")")
  count 1 0
else
  summary+=("VPN walk-through: FAILED")
  count 0 1
fi

verdict="all passed"
[ "$failed" -eq 0 ] || verdict="FAILED"
joined="$(printf '%s; ' "${summary[@]}")"
echo "test command: $verdict: ${joined%; }"
# The closing line in the usual form, for whoever reads only the last line.
echo "tests: $tests_passed passed, $tests_failed failed"
exit "$failed"
