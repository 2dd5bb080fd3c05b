#!/usr/bin/env bash
# Compares the runtime benchmarks of this tree with those of any git revision, through
# criterion's saved baselines: the revision is checked out in a git worktree (under
# target/bench-baseline), given this tree's benchmark files (runtime/benches and the
# runtime's Cargo.toml, so that both runs measure the same cases with the code each
# revision's macros generate), run with `--save-baseline`, and this tree is then run with
# `--baseline` against it. Prints the table of scripts/bench-runtime-table.py with both
# runs' kestrow / fastest peer side by side: the peers run in both, so their figures
# show how much the machine moved between the two runs.
#
#   scripts/bench-runtime-compare.sh REV [BENCH] [-- CRITERION ARGS]
#   scripts/bench-runtime-compare.sh main                         # every case
#   scripts/bench-runtime-compare.sh HEAD~3 runtime_callers -- rec9
#   KESTROW_BENCH_SCALE=cache scripts/bench-runtime-compare.sh main
#
# BENCH is `runtime` (the default) or `runtime_callers`. The revision must build with
# this tree's benchmark files. KESTROW_JOBS (default 4) bounds the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,17s/^# \{0,1\}//p' "$0" >&2; exit 2; }
rev="$1"
shift
bench=runtime
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    bench="$1"
    shift
fi
[ "${1:-}" != "--" ] || shift
jobs="${KESTROW_JOBS:-4}"

commit=$(git rev-parse --verify "$rev^{commit}")
name="rev-$(git rev-parse --short "$commit")"
tree="$PWD/target/bench-baseline"
git worktree remove --force "$tree" 2>/dev/null || rm -rf "$tree"
git worktree prune
git worktree add --detach --quiet "$tree" "$commit"
trap 'git worktree remove --force "$tree" 2>/dev/null || true' EXIT
rm -rf "$tree/runtime/benches/cases" "$tree/runtime/benches/"*.rs
cp -r runtime/benches/cases runtime/benches/*.rs "$tree/runtime/benches/"
cp runtime/Cargo.toml "$tree/runtime/Cargo.toml"

# One criterion folder for both runs; each tree builds in its own target folder.
export CRITERION_HOME="$PWD/target/criterion-compare"
rm -rf "$CRITERION_HOME"
echo "bench-runtime-compare: $rev ($name), saving its baseline" >&2
(cd "$tree" && CARGO_TARGET_DIR="$tree/target" \
    cargo bench -p kestrow -j"$jobs" --bench "$bench" -- --save-baseline "$name" "$@" >&2)
echo "bench-runtime-compare: this tree against $name" >&2
cargo bench -p kestrow -j"$jobs" --bench "$bench" -- --baseline "$name" "$@" >&2
scripts/bench-runtime-table.py "$CRITERION_HOME" --baseline "$name"
