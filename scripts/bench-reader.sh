#!/usr/bin/env bash
# The C++ reader against the Rust runtime on the demo's file (cpp/bench): both
# in release (CMake Release, cargo's release profile), in one binary, the cases
# interleaved at random; prints the median of REPETITIONS (default 15) runs of
# each and the ratio of C++'s speed to Rust's (above 1: C++ is faster).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tools.sh
repetitions="${1:-15}"
build=build-bench-reader

KESTROW_BENCH=1 scripts/ensure-tools.sh
cargo build --release --locked -q -p kestrow-cpp-oracle
oracle="${CARGO_TARGET_DIR:-$PWD/target}/release/libkestrow_cpp_oracle.a"
cmake_configure "$build" g++ -DCMAKE_BUILD_TYPE=Release -DKESTROW_BENCH=ON -DKESTROW_ORACLE="$oracle"
cmake --build "$build" --target reader_bench
"$build/reader_bench" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$build/reader_bench.json" --benchmark_out_format=json >/dev/null
python3 - "$build/reader_bench.json" <<'PY'
import json, sys
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"]] = b
print(f"{'case':<16} {'bytes':>10} {'C++ (us)':>10} {'Rust (us)':>10} {'C++ speed / Rust':>17}")
for op in ("Validate", "Scan"):
    for name in sorted((n for n in medians if n.startswith(op + "Cpp/")), key=lambda n: int(n.split("/")[1])):
        cpp, rust = medians[name], medians[name.replace("Cpp/", "Rust/")]
        size = cpp["bytes_per_second"] * cpp["real_time"] / 1e6
        case = name.replace("Cpp/", "/")
        print(f"{case:<16} {size:>10.0f} {cpp['real_time']:>10.1f} {rust['real_time']:>10.1f} "
              f"{rust['real_time'] / cpp['real_time']:>16.2f}x")
PY
