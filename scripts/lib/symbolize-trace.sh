#!/usr/bin/env bash
# Copies a log from stdin to stdout with each stack frame of a test runner's
# crash report (backtrace_symbols: "object(symbol+0xoffset)[0xaddress]" or
# "object(+0xoffset)[0xaddress]") followed by the function it names,
# demangled, and its source file and line where the object's debug
# information has them. Every other line passes unchanged. Each object is
# read once, for all of its frames.
#   bash scripts/lib/symbolize-trace.sh < log
set -u

# One line for each address: "function at file:line". llvm-symbolizer
# (clang's) reads a large runner's debug information many times faster
# than binutils' addr2line, which stands in where it is missing.
symbolizer=$(command -v llvm-symbolizer llvm-symbolizer-14 2>/dev/null | head -n 1)
symbolize() {
  local object="$1"
  shift
  if [ -n "$symbolizer" ]; then
    timeout 120 "$symbolizer" --obj="$object" -p --no-inlines "$@" 2>/dev/null | grep -v '^$'
  else
    timeout 300 addr2line -C -f -p -e "$object" "$@" 2>/dev/null
  fi
}

frame_pattern='^([^ ()]+)\(([^()+]*)\+0x([0-9a-fA-F]+)\) ?\[0x[0-9a-fA-F]+\]$'
mapfile -t lines
declare -A wanted=() resolved=()
# The frames, at most a few reports' worth.
frames=()
for index in "${!lines[@]}"; do
  if [[ "${lines[$index]}" =~ $frame_pattern ]] && [ ${#frames[@]} -lt 400 ]; then
    frames+=("$index")
    object="${BASH_REMATCH[1]}"
    [ -r "$object" ] && wanted["$object"]=1
  fi
done

for object in "${!wanted[@]}"; do
  # The addresses of the symbols the frames name, from one read of the
  # object's dynamic symbols.
  symbols=()
  for index in "${frames[@]}"; do
    [[ "${lines[$index]}" =~ $frame_pattern ]]
    [ "${BASH_REMATCH[1]}" = "$object" ] && [ -n "${BASH_REMATCH[2]}" ] &&
      symbols+=("${BASH_REMATCH[2]}")
  done
  declare -A base=()
  if [ ${#symbols[@]} -gt 0 ]; then
    while read -r address name; do
      base["$name"]="$address"
    done < <(nm -D --defined-only "$object" 2>/dev/null |
      awk 'NR == FNR { want[$0] = 1; next } ($3 in want) { print $1, $3 }' \
        <(printf '%s\n' "${symbols[@]}") -)
  fi
  keys=() addresses=()
  for index in "${frames[@]}"; do
    [[ "${lines[$index]}" =~ $frame_pattern ]]
    [ "${BASH_REMATCH[1]}" = "$object" ] || continue
    symbol="${BASH_REMATCH[2]}" offset="${BASH_REMATCH[3]}"
    if [ -n "$symbol" ]; then
      [ -n "${base[$symbol]:-}" ] || continue
      address=$((0x${base[$symbol]} + 0x$offset))
    else
      address=$((0x$offset))
    fi
    # A return address points past its call: one byte back is the call.
    keys+=("$index")
    addresses+=("$(printf '0x%x' $((address - 1)))")
  done
  unset base
  [ ${#addresses[@]} -gt 0 ] || continue
  mapfile -t answers < <(symbolize "$object" "${addresses[@]}")
  for position in "${!keys[@]}"; do
    answer="${answers[$position]:-}"
    # Sources by their place in the tree, not the build folder's path.
    answer=$(printf '%s' "$answer" | sed -E 's#/[^ ]*/build/[^/]+/\.\./\.\./##')
    [ -n "$answer" ] && [[ "$answer" != "??"* ]] && resolved["${keys[$position]}"]="$answer"
  done
done

for index in "${!lines[@]}"; do
  printf '%s\n' "${lines[$index]}"
  if [ -n "${resolved[$index]:-}" ]; then
    printf '    in %s\n' "${resolved[$index]}"
  elif [[ "${lines[$index]}" =~ $frame_pattern ]] && [ -n "${BASH_REMATCH[2]}" ]; then
    printf '    in %s\n' "$(c++filt "${BASH_REMATCH[2]}")"
  fi
done
