#!/usr/bin/env bash
# Installs what building and testing need and is not there yet: a C++20
# compiler, CMake, Ninja and GoogleTest from Debian's packages; Rust through
# rustup is expected to be present already.
set -euo pipefail

need=()
command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 || need+=(g++)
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
