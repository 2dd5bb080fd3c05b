#!/usr/bin/env bash
# Runs the runtime's fuzz targets (runtime/fuzz) briefly: each for FUZZ_SECONDS seconds
# (15 by default), from a seed corpus of valid encodings, with debug assertions on so
# that the readers' invariant checks run too. Fails when a target finds a fault.
#
# Needs a nightly Rust toolchain (cargo-fuzz builds with sanitizers); without one the
# run is skipped with a message. Installs cargo-fuzz when it is missing.
#
#   FUZZ_SECONDS=600 scripts/fuzz-runtime.sh          # a longer run
#   scripts/fuzz-runtime.sh lists                     # only the named targets
set -euo pipefail
cd "$(dirname "$0")/../runtime/fuzz"

seconds="${FUZZ_SECONDS:-15}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lists fixed maps validators)

if ! cargo +nightly --version >/dev/null 2>&1; then
    echo "fuzz-runtime: no nightly Rust toolchain here; skipping the runtime fuzz targets" >&2
    echo "fuzz-runtime: (install one with 'rustup toolchain install nightly' to run them)" >&2
    exit 0
fi
if ! cargo fuzz --version >/dev/null 2>&1; then
    cargo install cargo-fuzz --locked
fi

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cargo +nightly run --locked --quiet --release --bin seeds -- "$corpus"

log="$corpus/log"
for target in "${targets[@]}"; do
    mkdir -p "$corpus/$target"
    echo "fuzz-runtime: $target for ${seconds}s"
    status=0
    cargo +nightly fuzz run --release --debug-assertions "$target" "$corpus/$target" -- \
        -max_total_time="$seconds" -print_final_stats=1 >"$log" 2>&1 || status=$?
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "fuzz-runtime: $target failed (the input is under runtime/fuzz/artifacts/$target)" >&2
        exit 1
    fi
done
