#!/usr/bin/env bash
# Runs the runtime benchmarks in the settings users have and prints their tables:
# both builds (`runtime`, the cases alone; `runtime_callers`, the same cases in a crate
# that also validates slices of every primitive), in the default release profile at
# both scales, and in the debug profile (users' tests) at the in-cache scale. Each run
# keeps its own criterion folder, target/criterion-<profile>-<bench>.
#
#   scripts/bench-runtime.sh                  # all four runs, about 15 minutes
#   scripts/bench-runtime.sh bench runtime    # one profile and build
#
# KESTROW_JOBS (default 4) bounds the build's jobs. Instruction counts per record:
# scripts/bench-runtime-instructions.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${KESTROW_JOBS:-4}"

run() {
    local profile="$1" bench="$2" scale=cache,memory
    [ "$profile" = bench ] || scale=cache
    export CRITERION_HOME="$PWD/target/criterion-$profile-$bench"
    rm -rf "$CRITERION_HOME"
    KESTROW_BENCH_SCALE="$scale" cargo bench -p kestrow -j"$jobs" --profile "$profile" \
        --bench "$bench" >&2
    echo
    echo "### \`$bench\`, profile \`$profile\`"
    echo
    scripts/bench-runtime-table.py "$CRITERION_HOME"
}

if [ $# -eq 2 ]; then
    run "$1" "$2"
else
    for profile in bench dev; do
        for bench in runtime runtime_callers; do
            run "$profile" "$bench"
        done
    done
fi
