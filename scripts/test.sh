#!/usr/bin/env bash
# Runs every test: the engine's unit tests (CTest) and the Rust tests of the
# workspace (run-pass tests, UI tests, the runtime's own tests).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-tools.sh
cmake -S engine -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j"$(nproc)"
cargo test --workspace --locked
scripts/check-hygiene.sh
