#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/ccache-env.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
# As many tests at once as there are cores: more starves the timing-sensitive ones.
ctest --preset ci -j "$(nproc)"
# ctest runs every test in a process of its own; these runners must also pass
# with all their tests in one process, which shows state one test leaves
# behind for the next.
for runner in app_tests host_tests; do
  "build/ci/bin/$runner" --gtest_brief=1
done
# The README's run command, walked through on a virtual display from the tree
# built above: sign in with the code printed on the console, then connect.
VELQOR_RUN_BUILD_DIR=build/ci bash scripts/check-run.sh
