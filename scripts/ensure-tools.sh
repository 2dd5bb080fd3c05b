#!/usr/bin/env bash
# Installs what building and checking need and is not there yet, from
# Debian's packages: g++, clang with its libFuzzer runtime, clang-format,
# CMake, Ninja and GoogleTest (Google Benchmark too with KESTROW_BENCH=1).
# Rust comes from rustup, with the rustfmt and clippy components.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tools.sh

need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
clangxx=$(llvm_tool clang++)
if [ -z "$clangxx" ]; then
    need+=(clang libclang-rt-dev)
elif ! has_libfuzzer "$clangxx"; then
    need+=(libclang-rt-dev)
fi
[ -n "$(llvm_tool clang-format)" ] || need+=(clang-format)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# The 32-bit build check of the engine (scripts/check-engine-headers.sh).
if [ "$(uname -m)" = x86_64 ] && command -v apt-get >/dev/null 2>&1; then
  echo '#include <stdint.h>' | g++ -m32 -x c++ -fsyntax-only - 2>/dev/null || need+=(g++-multilib)
fi
if [ "${KESTROW_BENCH:-0}" = 1 ]; then
    [ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
fi

if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

if ! command -v cargo >/dev/null 2>&1; then
    echo "cargo not found: install Rust with rustup (https://rustup.rs) and retry" >&2
    exit 1
fi
if command -v rustup >/dev/null 2>&1; then
    for component in rustfmt clippy; do
        rustup component list --installed 2>/dev/null | grep -q "^$component" ||
            rustup component add "$component"
    done
fi
