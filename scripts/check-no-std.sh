#!/usr/bin/env bash
# Builds runtime/no_std_check, a `#![no_std]` library with `alloc` that uses the runtime
# (with its serde support) and the macros, for a target that has no standard library:
# anything in the runtime or in the generated code that needs std fails this build.
# Installs the target with rustup first; without it, says so and builds the library on
# the host instead, which still checks that it compiles as `no_std`.
set -euo pipefail
cd "$(dirname "$0")/.."

target=x86_64-unknown-none
if command -v rustup >/dev/null 2>&1 &&
  { rustup target list --installed 2>/dev/null | grep -qx "$target" ||
    rustup target add "$target" >/dev/null 2>&1; }; then
  cargo build -p kestrow-no-std-check --target "$target" --locked
else
  echo "check-no-std: SKIPPED the build for $target: rustup could not install that target." >&2
  echo "check-no-std: building the no_std check library for the host instead." >&2
  cargo build -p kestrow-no-std-check --locked
fi
