#!/bin/sh
# Runs one step of a custom build rule: the build hands every such command
# to this script, after the source and build roots.
#
#   custom-step-launcher.sh <source root> <build root> <command> [args...]
#
# Generated C++ sources come out the same in every clone, so the compiler
# cache (in its direct mode, which hashes a source's text) serves one clone
# from another:
#   rcc       packs each file with a fixed date instead of its modification
#             time, and its comments naming each packed file lose the roots;
#   qmlcachegen  declares the registers of a compiled function in an order
#             that changes from run to run (it follows addresses); runs of
#             such declarations, which mean the same in any order, are
#             sorted.
# Every other command runs unchanged.
set -eu
source_root="$1"
build_root="$2"
shift 2

QT_RCC_SOURCE_DATE_OVERRIDE=1
export QT_RCC_SOURCE_DATE_OVERRIDE

tool="${1##*/}"
case "$tool" in
rcc | qmlcachegen) ;;
*) exec "$@" ;;
esac

# The file the tool writes: rcc takes --output, qmlcachegen -o.
output=""
previous=""
for arg in "$@"; do
  case "$previous" in
  -o | --output) output="$arg" ;;
  esac
  previous="$arg"
done

"$@"
case "$output" in
*.cpp) ;;
*) exit 0 ;;
esac

tidied="$output.tidy"
if [ "$tool" = rcc ]; then
  awk -v build="$build_root/" -v source="$source_root/" '
    /^ *\/\/ \// {
      at = index($0, "// /")
      path = substr($0, at + 3)
      if (index(path, build) == 1) path = "<build>/" substr(path, length(build) + 1)
      else if (index(path, source) == 1) path = "<source>/" substr(path, length(source) + 1)
      print substr($0, 1, at + 2) path
      next
    }
    { print }
  ' "$output" >"$tidied"
else
  awk '
    function flush(   i, j, line) {
      for (i = 2; i <= n; i++) {
        line = run[i]
        for (j = i - 1; j >= 1 && run[j] > line; j--) run[j + 1] = run[j]
        run[j + 1] = line
      }
      for (i = 1; i <= n; i++) print run[i]
      n = 0
    }
    /^[A-Za-z_][A-Za-z0-9_:<>, ]*[ *&]r[0-9]+_[0-9]+;$/ && !/^(return|delete|throw|goto|case)[ *&]/ {
      run[++n] = $0
      next
    }
    { flush(); print }
    END { flush() }
  ' "$output" >"$tidied"
fi
mv "$tidied" "$output"
