#!/usr/bin/env bash
# CPU seconds (user+sys) of compiling the engine sources that go into the
# macro crate at -O1: once as a single unity unit, and file by file.
# Usage: scripts/engine-compile-cost.sh [engine-dir] [compiler]
set -euo pipefail
engine=$(cd "${1:-$(dirname "$0")/../engine}" && pwd)
cxx=${2:-${CXX:-g++}}
dirs="base syntax lib utils ule varule make_ule make_varule"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sources=()
for d in $dirs; do
  [ -d "$engine/$d" ] || continue
  for f in "$engine/$d"/*.cpp; do [ -e "$f" ] && sources+=("$f"); done
done

cpu() { # runs "$@", prints its user+sys seconds
  /usr/bin/time -f '%U %S' -o "$work/t" "$@" >/dev/null
  awk '{ printf "%.2f", $1 + $2 }' "$work/t"
}

for f in "${sources[@]}"; do echo "#include \"$f\""; done >"$work/unity.cpp"
flags=(-std=c++20 -O1 -I"$engine")
lines=$("$cxx" "${flags[@]}" -E "$work/unity.cpp" | wc -l)
echo "unity unit: ${#sources[@]} files, $lines preprocessed lines, $(cpu "$cxx" "${flags[@]}" -c "$work/unity.cpp" -o "$work/u.o") s CPU"

total=0
for f in "${sources[@]}"; do
  t=$(cpu "$cxx" "${flags[@]}" -c "$f" -o "$work/f.o")
  n=$("$cxx" "${flags[@]}" -E "$f" | wc -l)
  printf '%6s s %7s lines  %s\n' "$t" "$n" "${f#"$engine"/}"
  total=$(awk -v a="$total" -v b="$t" 'BEGIN { printf "%.2f", a + b }')
done
echo "file by file: $total s CPU"
