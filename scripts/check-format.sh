#!/usr/bin/env bash
# Checks that every tracked C++ source is laid out as the root .clang-format
# says, and names each file that is not (`clang-format -i <file>` lays it out).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 64 -P "$(nproc)" clang-format --dry-run -Werror
echo "format: every tracked C++ source is laid out"
