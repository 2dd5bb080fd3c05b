#!/usr/bin/env bash
# Runs every check CI runs, each under its own header, and ends with how long
# each took:
#   formatting   clang-format over engine/, include/ and cpp/, cargo fmt
#   engine       built with g++ and with clang, -Werror, unit tests (CTest);
#                the unit tests again under ASan+UBSan; each fuzzer (the C++
#                reader's validators against the Rust ones among them) for
#                KESTROW_FUZZ_SECONDS (default 60) from its seed corpus
#   rust         cargo clippy -D warnings, cargo test of the workspace, and
#                of the runtime and the encoders against lying fields in
#                release; the guide's gazetteer example; the runtime's tests
#                and some of the macros' under Miri (nightly, skipped where
#                it cannot be installed), some of them again with the debug
#                assertions off
# The engine configurations build in build/gcc, build/clang, build/asan and
# build/fuzz, side by side when there are cores enough. KESTROW_JOBS caps the
# parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tools.sh

jobs="${KESTROW_JOBS:-$(nproc)}"
fuzz_seconds="${KESTROW_FUZZ_SECONDS:-60}"
mkdir -p build/logs
timings=()

summary() {
    echo
    echo "==== time per step"
    printf '%s\n' "${timings[@]}"
    echo "      total: $((SECONDS - run_start))s"
}

# step TITLE COMMAND...: runs COMMAND under a header; a failure ends the run.
# COMMAND runs as a job of its own so that, when it is one of the functions
# here, its first failing command ends it (-e does not hold inside a test).
step() {
    local title=$1 start=$SECONDS result=0
    shift
    echo
    echo "==== $title"
    echo "     \$ $*"
    "$@" &
    wait $! || result=$?
    if [ $result != 0 ]; then
        echo
        echo "==== FAILED: $title"
        timings+=("$(printf '%6ss  %s  FAILED' $((SECONDS - start)) "$title")")
        summary
        exit 1
    fi
    timings+=("$(printf '%6ss  %s' $((SECONDS - start)) "$title")")
}

# engine DIR CXX [CMAKE-OPTION...]: one engine configuration, built with
# warnings as errors and its unit tests run.
engine() {
    local dir="build/$1" cxx=$2
    shift 2
    cmake_configure "$dir" "$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROW_WERROR=ON "$@"
    # Side by side, each build may take every core while the load leaves room.
    cmake --build "$dir" -j "$jobs" -- -l "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$engine_jobs"
}

clang_format_check() {
    find engine include cpp \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 | sort -z |
        xargs -0 "$clang_format" --dry-run -Werror
}

run_start=$SECONDS
step "tools" scripts/ensure-tools.sh
clangxx=$(llvm_tool clang++)
clang_format=$(llvm_tool clang-format)

step "clang-format --dry-run -Werror (engine/, include/, cpp/)" clang_format_check
step "cargo fmt --all --check" cargo fmt --all --check

# The engine configurations and the fuzzers: side by side when every one of
# them can have two cores, one after the other otherwise.
configs=(gcc clang asan fuzz)
titles=(
    "engine, g++ -Werror: build and unit tests"
    "engine, clang -Werror: build and unit tests"
    "engine, clang with ASan+UBSan: build and unit tests"
    "fuzzers (the engine's, the reader against the runtime), ${fuzz_seconds}s each"
)
run_config() {
    case $1 in
        gcc) engine gcc g++ ;;
        clang) engine clang "$clangxx" ;;
        # clang: GCC takes several times longer to compile with the sanitizers.
        asan) engine asan "$clangxx" -DKESTROW_SANITIZE=ON ;;
        fuzz) scripts/fuzz.sh "$fuzz_seconds" ;;
    esac
}
if [ "$jobs" -ge $((2 * ${#configs[@]})) ]; then
    engine_jobs=$((jobs / ${#configs[@]}))
    pids=()
    for i in "${!configs[@]}"; do
        echo
        echo "==== ${titles[$i]}: started, in the background (build/logs/${configs[$i]}.log)"
        (
            start=$SECONDS result=0
            run_config "${configs[$i]}" >"build/logs/${configs[$i]}.log" 2>&1 &
            wait $! || result=$?
            echo $((SECONDS - start)) >"build/logs/${configs[$i]}.time"
            exit $result
        ) &
        pids+=($!)
    done
    failed=()
    for i in "${!configs[@]}"; do
        result=0
        wait "${pids[$i]}" || result=$?
        echo
        echo "==== ${titles[$i]}: $([ $result = 0 ] && echo ok || echo FAILED)"
        took=$(cat "build/logs/${configs[$i]}.time" 2>/dev/null || echo '?')
        if [ $result = 0 ]; then
            # The build's progress lines add nothing when it worked.
            grep -v '^\[[0-9]*/[0-9]*\] ' "build/logs/${configs[$i]}.log" || true
            timings+=("$(printf '%6ss  %s (in parallel)' "$took" "${titles[$i]}")")
        else
            cat "build/logs/${configs[$i]}.log"
            failed+=("${titles[$i]}")
            timings+=("$(printf '%6ss  %s (in parallel)  FAILED' "$took" "${titles[$i]}")")
        fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo
        printf '==== FAILED: %s\n' "${failed[@]}"
        summary
        exit 1
    fi
else
    engine_jobs=$jobs
    for i in "${!configs[@]}"; do
        step "${titles[$i]}" run_config "${configs[$i]}"
    done
fi

step "cargo clippy --workspace --all-targets -- -D warnings" \
    cargo clippy --workspace --all-targets --locked -j "$jobs" -- -D warnings
step "cargo test --workspace" cargo test --workspace --locked -j "$jobs"
# Release builds keep the encodings the list builders write without checking
# them, and read some lists by other paths (a `char` list's fold): the
# runtime's tests, and the encoders against lying fields, once with the debug
# assertions off.
release_side() {
    cargo test --release --locked -j "$jobs" -p kestrow
    cargo test --release --locked -j "$jobs" -p kestrow-derive-tests --test make_varule_lying_fields
}
step "the runtime's tests and the lying encoders, in release" release_side
step "the gazetteer example, in release" \
    cargo run -q --release --locked -j "$jobs" -p kestrow-guide --example gazetteer
step "Miri: the runtime's tests and the macros' run-pass tests" scripts/miri.sh

# Further checks, one line each.
step "no_std build of the runtime" scripts/check-no-std.sh
step "no C++ compiler: the build script's message comes first" scripts/check-no-compiler.sh
step "runtime fuzz targets, briefly" scripts/fuzz-runtime.sh
step "packages: a user crate built against them offline (every macro; 100,000 records)" scripts/check-package.sh

summary
