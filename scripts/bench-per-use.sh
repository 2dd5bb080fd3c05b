#!/usr/bin/env bash
# What each use of the macros costs inside rustc, counted in instructions
# (callgrind), which the machine's load does not move: `cargo check` of a
# crate of DERIVES `derive(ULE)` items (300 by default) and of one of
# VARULES `make_varule` items (60), each against the same crate with the
# macros' output pasted in, and the syn-2 peer's derive beside ours; and the
# pasted-in crate under a derive that only reads its input
# (bench/build/floor_derive): the floor of any derive.
#
#   scripts/bench-per-use.sh
#
# Needs valgrind, and crates.io the first time (for the peer). Takes a few
# minutes; not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/target-bench/per-use
mkdir -p "$work"
command -v valgrind >/dev/null || { echo "bench-per-use: needs valgrind" >&2; exit 1; }

expand=$root/target-bench/expand-build/kestrow-expand
if [ ! -x "$expand" ]; then
    cmake -S engine -B "$root/target-bench/expand-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/target-bench/expand-build" --target kestrow-expand -- -j4 >/dev/null
fi
rm -rf "$work/fixtures"
DERIVES=${DERIVES:-300} VARULES=${VARULES:-60} \
    bench/build/gen-user-crates.sh "$work/fixtures" "$root" "$expand"

rustc_lib=$(rustc --print sysroot)/lib

# instructions CRATE: callgrind's instruction count for checking CRATE
# again after a touch of its source (dependencies already checked).
instructions() {
    local dir=$work/fixtures/$1 target=$work/target-$1
    (cd "$dir" && CARGO_TARGET_DIR=$target cargo check -q 2>/dev/null)
    touch "$dir/src/lib.rs"
    local line
    line=$(cd "$dir" && CARGO_TARGET_DIR=$target cargo check -v 2>&1 | grep 'Running `' | tail -1)
    line=${line#*Running \`}
    line=${line%\`}
    # The same command, without incremental state, under callgrind.
    line=$(sed -e 's/-C incremental=[^ ]*//' <<<"$line")
    (cd "$dir" && LD_LIBRARY_PATH=$rustc_lib eval "valgrind --tool=callgrind \
        --callgrind-out-file=$work/$1.callgrind $line" >/dev/null 2>"$work/$1.valgrind")
    grep -o 'refs: *[0-9,]*' "$work/$1.valgrind" | tr -dc '0-9'
}

row() { # NAME OURS BASE: instructions in millions and the share above BASE
    awk -v name="$1" -v a="$2" -v b="$3" \
        'BEGIN { printf "| %s | %.0f M | %+.0f M, %+.1f%% |\n", name, a / 1e6, (a - b) / 1e6, 100 * (a - b) / b }'
}

derive_pasted=$(instructions derive_pasted)
derive_ours=$(instructions derive_ours)
derive_peer=$(instructions derive_peer)
derive_floor=$(instructions derive_floor)
varule_pasted=$(instructions varule_pasted)
varule_ours=$(instructions varule_ours)

echo "| \`cargo check\` after a touch | instructions | above the pasted-in expansion |"
echo "|---|---|---|"
row "${DERIVES:-300} \`derive(ULE)\`, pasted in" "$derive_pasted" "$derive_pasted"
row "${DERIVES:-300} \`derive(ULE)\`, kestrow_derive" "$derive_ours" "$derive_pasted"
row "${DERIVES:-300} \`derive(ULE)\`, syn-2 peer" "$derive_peer" "$derive_pasted"
row "${DERIVES:-300} pasted in, and a derive that reads each item and writes nothing" "$derive_floor" "$derive_pasted"
row "${VARULES:-60} \`make_varule\`, pasted in" "$varule_pasted" "$varule_pasted"
row "${VARULES:-60} \`make_varule\`, kestrow_derive" "$varule_ours" "$varule_pasted"
