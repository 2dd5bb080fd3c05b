#!/usr/bin/env bash
# From a fresh clone: builds the crates, the engine compiled into the macro
# crate and kestrow-expand with cargo's release profile (target/release/),
# then runs the demo program. It shares no build folder with scripts/test.sh
# (CMake's build/ and cargo's target/debug/).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-tools.sh
cargo build --release --workspace
echo
echo "kestrow-expand is at target/release/kestrow-expand (or: cargo install --path expand)"
echo
cargo run --release -q -p kestrow-demo
