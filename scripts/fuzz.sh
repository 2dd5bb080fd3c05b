#!/usr/bin/env bash
# Runs each libFuzzer target of the engine for SECONDS (default 60), with
# address and undefined-behaviour sanitizers, starting from engine/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

need=()
command -v clang++-14 >/dev/null 2>&1 || need+=(clang-14)
[ -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ] || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
scripts/ensure-tools.sh

CXX=clang++-14 cmake -S engine -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROW_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_wire fuzz_source
for target in fuzz_wire fuzz_source; do
  corpus="build-fuzz/corpus-$target"
  mkdir -p "$corpus"
  [ "$target" = fuzz_source ] && cp engine/fuzz/corpus/* "$corpus"/
  echo "== $target for ${seconds}s"
  "build-fuzz/$target" -max_total_time="$seconds" -max_len=4096 "$corpus"
done
