#!/usr/bin/env bash
# What kestrow_derive costs a user's build, next to a syn-2 derive crate
# (bench/build/syn_peer) that writes the same `ULE` implementation.
#
#   scripts/bench-build.sh [RUNS [CHECK_RUNS]]
#
# Every row is measured RUNS times (3 by default; the quick `cargo check`
# rows CHECK_RUNS times, 5 by default), ours and the peer's runs alternating, and the medians are printed as a Markdown table (also written
# to target-bench/build-table.md, with the raw figures next to it). Each
# crate builds in a target directory of its own under target-bench/; clean
# builds start from an empty one. Dependencies are fetched once before any
# timing, so a clean clone with access to crates.io is enough.
#
# Slow (a few minutes) and sensitive to the machine's load: it is not part
# of scripts/test.sh. Compare the two columns of one run, not runs of
# different days.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-3}
check_runs=${2:-5}
jobs=2
work=$root/target-bench
peer=$root/bench/build/syn_peer
fixtures=$work/fixtures
log=$work/log.txt
raw=$work/raw
rm -rf "$raw" "$fixtures"
mkdir -p "$work" "$raw"
: >"$log"

say() { echo "bench-build: $*" >&2; }

# timed RESULT COMMAND...: runs COMMAND, appends "wall cpu" (seconds, cpu =
# user + system of every process it started) to $raw/RESULT.
timed() {
    local result=$1 times=$work/time.txt
    shift
    echo "+ $*" >>"$log"
    if ! { TIMEFORMAT='%R %U %S'; time "$@" >>"$log" 2>&1; } 2>"$times"; then
        say "failed: $* (see $log)"
        tail -n 30 "$log" >&2
        exit 1
    fi
    awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$times" >>"$raw/$result"
}

# median RESULT COLUMN (1 wall, 2 cpu)
median() {
    awk -v c="$2" '{ print $c }' "$raw/$1" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
pct() { awk "BEGIN { printf \"%.0f%%\", 100 * ($1) }"; }

# -- tools and fixtures --------------------------------------------------

expand=$work/expand-build/kestrow-expand
if [ ! -x "$expand" ]; then
    say "building kestrow-expand"
    cmake -S engine -B "$work/expand-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >>"$log"
    cmake --build "$work/expand-build" --target kestrow-expand -- -j4 >>"$log"
fi
say "writing the user crates"
bench/build/gen-user-crates.sh "$fixtures" "$root" "$expand"
say "fetching dependencies"
cargo fetch --locked >>"$log" 2>&1
(cd "$peer" && cargo fetch --locked) >>"$log" 2>&1
for crate in "$fixtures"/*/; do
    (cd "$crate" && cargo fetch) >>"$log" 2>&1
done

build_ours() { CARGO_TARGET_DIR=$work/t-ours "$@" cargo build -p kestrow_derive -j$jobs --locked; }
build_peer() { (cd "$peer" && CARGO_TARGET_DIR=$work/t-peer "$@" cargo build -j$jobs --locked); }
build_fixture() { (cd "$fixtures/$1" && CARGO_TARGET_DIR=$work/t-$1 cargo build -j$jobs); }
check_fixture() { (cd "$fixtures/$1" && CARGO_TARGET_DIR=$work/t-$1 cargo check); }

# -- clean builds of the macro crates --------------------------------------

for ((run = 1; run <= runs; run++)); do
    say "clean builds, run $run of $runs"
    # As cargo builds a crate fetched from the registry: without the
    # incremental state it keeps for workspace members and path crates.
    rm -rf "$work/t-ours" && timed ours_dep build_ours env CARGO_INCREMENTAL=0
    rm -rf "$work/t-peer" && timed peer_dep build_peer env CARGO_INCREMENTAL=0
    rm -rf "$work/t-ours" && timed ours_dep_pinned build_ours env CARGO_INCREMENTAL=0 taskset -c 0,1
    rm -rf "$work/t-peer" && timed peer_dep_pinned build_peer env CARGO_INCREMENTAL=0 taskset -c 0,1
    # Last, so that the touch below starts from the workspace's own build.
    rm -rf "$work/t-ours" && timed ours_clean build_ours env
    rm -rf "$work/t-peer" && timed peer_clean build_peer env
    rm -rf "$work/t-ours" && timed ours_pinned build_ours taskset -c 0,1
    rm -rf "$work/t-peer" && timed peer_pinned build_peer taskset -c 0,1
done

# -- next to serde_derive ----------------------------------------------------

for ((run = 1; run <= runs; run++)); do
    say "next to serde_derive, run $run of $runs"
    for crate in serde_base serde_ours serde_peer; do
        rm -rf "$work/t-$crate" && timed "$crate" build_fixture "$crate"
    done
done

# -- a small user crate --------------------------------------------------------

for ((run = 1; run <= runs; run++)); do
    say "small user crate, run $run of $runs"
    for crate in small_ours small_pasted; do
        rm -rf "$work/t-$crate" && timed "$crate" build_fixture "$crate"
    done
done

# -- per use: cargo check after touching the user's crate ----------------------

touched_ours_rebuilt=no
for crate in derive_ours derive_peer derive_pasted varule_ours varule_pasted; do
    check_fixture "$crate" >>"$log" 2>&1
done
for ((run = 1; run <= check_runs; run++)); do
    say "checks after a touch, run $run of $check_runs"
    for crate in derive_ours derive_peer derive_pasted varule_ours varule_pasted; do
        touch "$fixtures/$crate/src/lib.rs"
        mark=$(wc -l <"$log")
        timed "$crate" check_fixture "$crate"
        if tail -n +"$mark" "$log" | grep -q 'Compiling \(kestrow_derive\|syn_peer\)'; then
            touched_ours_rebuilt=yes
        fi
    done
done

# -- touching one source file of the macro crate -------------------------------

units_rebuilt=
for ((run = 1; run <= runs; run++)); do
    say "touching one source file, run $run of $runs"
    touch engine/syntax/lexer.cpp
    timed ours_touch build_ours env
    units_rebuilt=$(cat "$work"/t-ours/debug/build/kestrow_derive-*/output 2>/dev/null |
        grep -c '^compiled ' || true)
    touch "$peer/src/lib.rs"
    timed peer_touch build_peer env
done

# -- the table -------------------------------------------------------------------

w() { median "$1" 1; }
c() { median "$1" 2; }
# A check runs on one thread: its CPU time is its cost, and it is less
# disturbed than the wall time by other work on the machine.
d_ule=$(calc "$(c derive_ours) - $(c derive_pasted)")
d_ule_peer=$(calc "$(c derive_peer) - $(c derive_pasted)")
d_var=$(calc "$(c varule_ours) - $(c varule_pasted)")
table=$work/build-table.md
{
    echo "| what | kestrow_derive | syn-2 peer |"
    echo "|---|---|---|"
    echo "| clean \`cargo build -j$jobs\` wall / CPU (user+sys) | $(w ours_clean) s / $(c ours_clean) s | $(w peer_clean) s / $(c peer_clean) s |"
    echo "| pinned to 2 cores (\`taskset -c 0,1\`) | $(w ours_pinned) s wall | $(w peer_pinned) s wall |"
    echo "| the same clean build as cargo builds a dependency from the registry (no incremental state), -j$jobs | $(w ours_dep) s / $(c ours_dep) s | $(w peer_dep) s / $(c peer_dep) s |"
    echo "| that, pinned to 2 cores | $(w ours_dep_pinned) s wall | $(w peer_dep_pinned) s wall |"
    echo "| added to a crate that already builds serde_derive (base $(w serde_base) s / $(c serde_base) s), -j$jobs | +$(calc "$(w serde_ours) - $(w serde_base)") s wall / +$(calc "$(c serde_ours) - $(c serde_base)") s CPU | +$(calc "$(w serde_peer) - $(w serde_base)") s / +$(calc "$(c serde_peer) - $(c serde_base)") s |"
    echo "| share of a clean build of a small user crate using all four macros ($(w small_ours) s, $(w small_pasted) s with the expansion pasted in) | $(pct "($(w small_ours) - $(w small_pasted)) / $(w small_ours)") | |"
    echo "| 2,000 \`#[derive(ULE)]\` items, \`cargo check\` after a touch, CPU above the pasted-in expansion ($(c derive_pasted) s CPU, $(w derive_pasted) s wall) | +$d_ule s, $(pct "$d_ule / $(c derive_ours)") of the check ($(c derive_ours) s CPU, $(w derive_ours) s wall) | +$d_ule_peer s, $(pct "$d_ule_peer / $(c derive_peer)") ($(c derive_peer) s CPU, $(w derive_peer) s wall) |"
    echo "| 500 \`make_varule\` items with three unsized fields, the same way ($(c varule_pasted) s CPU, $(w varule_pasted) s wall pasted in) | +$d_var s, $(pct "$d_var / $(c varule_ours)") of the check ($(c varule_ours) s CPU, $(w varule_ours) s wall) | |"
    echo "| touching one source file of the macro crate (ours: engine/syntax/lexer.cpp, $units_rebuilt unit(s) recompiled) | $(w ours_touch) s | $(w peer_touch) s |"
} >"$table"
{
    echo
    echo "Medians of $runs alternating runs ($check_runs for the checks); $(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "A touch of the user's crate rebuilt the macro crate: $touched_ours_rebuilt."
} >>"$table"
for file in "$raw"/*; do
    printf '%s: %s\n' "$(basename "$file")" "$(tr '\n' ';' <"$file")"
done >"$work/build-raw.txt"
cat "$table"
