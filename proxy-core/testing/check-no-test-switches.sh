#!/bin/sh
# Fails when the file names one of the core's test switches: a build without
# the tests (the release build) must answer none.
#   sh check-no-test-switches.sh <library or object file>
set -eu
found="$(grep -a -o 'VELQOR_CORE_TEST_[A-Z_]*' "$1" | sort -u || true)"
if [ -n "$found" ]; then
  echo "$1 reads test switches:" >&2
  echo "$found" >&2
  exit 1
fi
