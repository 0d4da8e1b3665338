#!/bin/sh
# Runs a test runner with all its tests in one process, which shows state one
# test leaves behind for the next (ctest runs each test in a process of its
# own). The runner's output goes to a log of its own, which the test command
# reads for its counts and prints when the runner fails.
#   run-in-one-process.sh <runner> <log>
set -u
runner="$1"
log="$2"
mkdir -p "$(dirname "$log")"
exec "$runner" --gtest_brief=1 >"$log" 2>&1
