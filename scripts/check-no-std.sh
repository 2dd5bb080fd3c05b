#!/usr/bin/env bash
# Builds runtime/no_std_check, a `#![no_std]` library with `alloc` that uses the runtime
# (with its serde support) and the macros, for targets that have no standard library: a
# 64-bit one and a 32-bit microcontroller. Anything in the runtime or in the generated
# code that needs std fails this build. Installs each target with rustup first; a target
# that cannot be installed is skipped with a message, and when none can be, the library
# is built for the host instead, which still checks that it compiles as `no_std`.
set -euo pipefail
cd "$(dirname "$0")/.."

built=0
for target in x86_64-unknown-none thumbv7em-none-eabihf; do
  if command -v rustup >/dev/null 2>&1 &&
    { rustup target list --installed 2>/dev/null | grep -qx "$target" ||
      rustup target add "$target" >/dev/null 2>&1; }; then
    echo "check-no-std: building for $target"
    cargo build -p kestrow-no-std-check --target "$target" --locked
    built=$((built + 1))
  else
    echo "check-no-std: SKIPPED $target: rustup could not install that target." >&2
  fi
done
if [ "$built" -eq 0 ]; then
  echo "check-no-std: no target without std available; building the no_std library for the host." >&2
  cargo build -p kestrow-no-std-check --locked
fi
