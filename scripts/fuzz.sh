#!/usr/bin/env bash
# Runs each libFuzzer target for SECONDS (default 60), with address and
# undefined-behaviour sanitizers, starting from its seed corpus: the engine's
# under engine/fuzz/corpus/TARGET, and fuzz_differential (the C++ reader's
# validators against the Rust ones, linked from cpp/oracle's static library,
# built here in release) under cpp/fuzz/corpus. The targets run side by side
# when there are cores enough. New inputs the fuzzer finds stay in build/fuzz;
# a crash leaves its input there too (crash-*) and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tools.sh
seconds="${1:-60}"
jobs="${KESTROW_JOBS:-$(nproc)}"
build=build/fuzz

scripts/ensure-tools.sh
clangxx=$(llvm_tool clang++)
cargo build --release --locked -q -p kestrow-cpp-oracle
oracle="${CARGO_TARGET_DIR:-$PWD/target}/release/libkestrow_cpp_oracle.a"
cmake_configure "$build" "$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROW_FUZZ=ON \
    -DKESTROW_WERROR=ON -DKESTROW_ORACLE="$oracle"
targets=(fuzz_wire fuzz_source fuzz_differential)
cmake --build "$build" -j "$jobs" --target "${targets[@]}" -- -l "$jobs"

seeds_of() {
    case $1 in
        fuzz_differential) echo cpp/fuzz/corpus/$1 ;;
        *) echo engine/fuzz/corpus/$1 ;;
    esac
}

run_one() {
    local target=$1 corpus="$build/corpus-$1"
    mkdir -p "$corpus"
    "$build/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/$target-" "$corpus" "$(seeds_of "$target")"
}

status=0
if [ "$(nproc)" -ge $((2 * ${#targets[@]})) ]; then
    pids=()
    for target in "${targets[@]}"; do
        run_one "$target" >"$build/$target.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!targets[@]}"; do
        target=${targets[$i]}
        result=0
        wait "${pids[$i]}" || result=$?
        echo "== $target, ${seconds}s: $([ $result = 0 ] && echo ok || echo "FAILED ($result)")"
        if [ $result = 0 ]; then
            grep -E '^(stat::|Done|#[0-9]+.*DONE)' "$build/$target.log" || true
        else
            tail -n 60 "$build/$target.log"
            status=1
        fi
    done
else
    for target in "${targets[@]}"; do
        echo "== $target, ${seconds}s"
        run_one "$target" || status=1
    done
fi
exit $status
