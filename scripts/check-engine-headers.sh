#!/usr/bin/env bash
# The engine compiled into the macro crate uses the C++ language and C
# headers only. Checks that no source of those folders includes a C++
# standard header, that each compiles without the C++ standard library's
# include paths, without exceptions or RTTI, and, where the compiler can
# target it, for a 32-bit host too.
# Usage: scripts/check-engine-headers.sh [compiler]
set -euo pipefail
engine=$(cd "$(dirname "$0")/../engine" && pwd)
cxx=${1:-${CXX:-g++}}
dirs=(base syntax lib utils ule varule make_ule make_varule)
status=0

files=()
for d in "${dirs[@]}"; do
  for f in "$engine/$d"/*.h "$engine/$d"/*.cpp; do [ -e "$f" ] && files+=("$f"); done
done

# An include in angle brackets must name a C header (`<name.h>`).
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*>' "${files[@]}" | grep -vE '<[a-z0-9_/]+\.h>'; then
  echo "error: the sources above include a C++ standard header" >&2
  status=1
fi

flags=(-std=c++20 -fsyntax-only -nostdinc++ -fno-exceptions -fno-rtti -Wall -Wextra -Werror -I"$engine")
m32=()
if echo 'int main() {}' | "$cxx" -m32 -x c++ -fsyntax-only - 2>/dev/null &&
   echo '#include <stdint.h>' | "$cxx" -m32 -x c++ -fsyntax-only - 2>/dev/null; then
  m32=(-m32)
fi
for f in "${files[@]}"; do
  [[ $f == *.cpp ]] || continue
  "$cxx" "${flags[@]}" "$f" || { echo "error: $f does not build on C headers alone" >&2; status=1; }
  if [ ${#m32[@]} -gt 0 ]; then
    "$cxx" "${flags[@]}" -m32 "$f" || { echo "error: $f does not build for a 32-bit host" >&2; status=1; }
  fi
done
[ ${#m32[@]} -gt 0 ] || echo "note: $cxx cannot target 32-bit hosts here; that check was skipped"
exit $status
