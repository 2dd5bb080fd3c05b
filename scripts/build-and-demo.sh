#!/usr/bin/env bash
# From a fresh clone: builds the engine, kestrow-expand and the macro crate,
# then runs the demo program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-tools.sh
cmake -S engine -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
cargo build --release --workspace
echo
echo "kestrow-expand is at build/kestrow-expand"
echo
cargo run --release -q -p kestrow-demo
