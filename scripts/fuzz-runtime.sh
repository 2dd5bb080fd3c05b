#!/usr/bin/env bash
# Runs the runtime's fuzz targets (runtime/fuzz) briefly: each for FUZZ_SECONDS seconds
# (15 by default), from a seed corpus of valid encodings, with debug assertions on so
# that the readers' invariant checks run too. Fails when a target finds a fault.
#
# The targets compare every verdict, value and error with those of the runtime and macros
# of an earlier revision, checked out in a git worktree under target/fuzz-baseline:
# KESTROW_FUZZ_BASELINE names it (a commit, branch or tag), by default the commit where
# this branch left main.
#
# Needs a nightly Rust toolchain (cargo-fuzz builds with sanitizers); without one the
# run is skipped with a message. Installs cargo-fuzz when it is missing.
#
#   FUZZ_SECONDS=600 scripts/fuzz-runtime.sh          # a longer run
#   scripts/fuzz-runtime.sh lists                     # only the named targets
#   KESTROW_FUZZ_BASELINE=v0.1.0 scripts/fuzz-runtime.sh
set -euo pipefail
cd "$(dirname "$0")/.."

baseline="${KESTROW_FUZZ_BASELINE:-$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)}"
baseline_dir="$PWD/target/fuzz-baseline"
commit=$(git rev-parse --verify "$baseline^{commit}")
if [ "$(git -C "$baseline_dir" rev-parse HEAD 2>/dev/null)" != "$commit" ]; then
    git worktree remove --force "$baseline_dir" 2>/dev/null || rm -rf "$baseline_dir"
    git worktree prune
    git worktree add --detach --quiet "$baseline_dir" "$commit"
    # A version of their own, so that the lockfile tells the two runtimes and macro
    # crates apart.
    sed -i 's/^version.workspace = true$/version = "0.0.0-baseline"/' \
        "$baseline_dir/Cargo.toml" "$baseline_dir/runtime/Cargo.toml"
    sed -i 's/version = "=[0-9.]*"/version = "=0.0.0-baseline"/' "$baseline_dir/runtime/Cargo.toml"
fi
echo "fuzz-runtime: comparing with $baseline ($(git rev-parse --short "$commit"))"
cd runtime/fuzz

seconds="${FUZZ_SECONDS:-15}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lists fixed maps validators options lazy)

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
# fuzz TARGET [FLAG...]: one target for $seconds, from its corpus.
fuzz() {
    local target=$1 status=0
    shift
    mkdir -p "$corpus/$target"
    echo "fuzz-runtime: $target for ${seconds}s $*"
    cargo +nightly fuzz run --release "$@" "$target" "$corpus/$target" -- \
        -max_total_time="$seconds" -print_final_stats=1 >"$log" 2>&1 || status=$?
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "fuzz-runtime: $target failed (the input is under runtime/fuzz/artifacts/$target)" >&2
        exit 1
    fi
}
for target in "${targets[@]}"; do
    fuzz "$target" --debug-assertions
done
# The reads that differ in release builds (a `char` list's fold from four-byte
# words) once with the debug assertions off.
if [[ " ${targets[*]} " == *" fixed "* ]]; then
    fuzz fixed
fi
