#!/usr/bin/env bash
# What each use of the macros costs inside rustc, counted in instructions
# (callgrind), which the machine's load does not move: `cargo check` from
# scratch (no incremental state) and after a touch (incremental) of crates
# of DERIVES `derive(ULE)` structs (2,000 by default), VARULES `make_varule`
# records (500) and NESTED pairs of `make_ule` structs (165 pairs, 330
# structs), built against this tree and against REV (default: main), each
# beside the same crate with the macros' output pasted in and, for the
# attribute macros, the user's items alone; the syn-2 peer's derive beside
# ours. Then the output tokens per use of each macro (`kestrow-expand
# --no-format`, token trees), for both trees.
#
#   scripts/bench-per-use.sh [REV]
#
# Needs valgrind, and crates.io the first time (for the peer). JOBS (8)
# runs that many counts at once. Takes about half an hour; not part of
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rev=${1:-main}
work=$root/target-bench/per-use
command -v valgrind >/dev/null || { echo "bench-per-use: needs valgrind" >&2; exit 1; }
mkdir -p "$work"
if [ ! -d "$work/rev" ]; then git worktree add -q --detach "$work/rev" "$rev"; fi
git -C "$work/rev" checkout -q --detach "$rev"

# expand_tool TREE: kestrow-expand built from TREE.
expand_tool() {
    local build=$work/expand-$(basename "$1")
    cmake -S "$1/engine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target kestrow-expand >/dev/null
    echo "$build/kestrow-expand"
}

# REV's counts are kept, by commit and sizes, for the next run against it;
# BEFORE_ONLY=1 counts REV alone.
this=$(basename "$root")
sizes=${DERIVES:-2000}-${VARULES:-500}-${NESTED:-165}
revdir=$work/rev-$(git -C "$work/rev" rev-parse HEAD)-$sizes
trees=()
[ -n "${BEFORE_ONLY:-}" ] || trees+=("$this")
[ -f "$revdir/done" ] || trees+=(rev)
for tree in "${trees[@]}"; do
    src=$root
    [ "$tree" = rev ] && src=$work/rev
    rm -rf "$work/fixtures-$tree"
    DERIVES=${DERIVES:-2000} VARULES=${VARULES:-500} NESTED=${NESTED:-165} \
        bench/build/gen-user-crates.sh "$work/fixtures-$tree" "$src" "$(expand_tool "$src")"
done

rustc_lib=$(rustc --print sysroot)/lib

# command_of DIR TARGET: the rustc command of `cargo check` of DIR, after
# its dependencies and the crate itself are checked once.
command_of() {
    (cd "$1" && CARGO_TARGET_DIR=$2 cargo check -q 2>/dev/null)
    touch "$1/src/lib.rs"
    local line
    line=$(cd "$1" && CARGO_TARGET_DIR=$2 cargo check -v 2>&1 | grep 'Running `' | tail -1)
    line=${line#*Running \`}
    echo "${line%\`}"
}

# Each crate's command, checked once in order (the dependencies build once
# per tree), then counted in parallel: from scratch without the incremental
# state and into a folder of its own, after a touch with it.
jobs=$work/jobs
rm -rf "$jobs"
mkdir -p "$jobs"
for tree in "${trees[@]}"; do
    for crate in derive_ours derive_pasted varule_ours varule_pasted nested_ours nested_pasted \
        derive_peer varule_bare nested_bare; do
        case $tree/$crate in rev/derive_peer | rev/*_bare) continue ;; esac
        dir=$work/fixtures-$tree/$crate
        line=$(command_of "$dir" "$work/target-$tree")
        scratch=$(sed -e 's/-C incremental=[^ ]*//' \
            -e "s|--out-dir [^ ]*|--out-dir $jobs/$tree-$crate-out|" <<<"$line")
        mkdir -p "$jobs/$tree-$crate-out"
        printf '%s\n' "$dir" "$scratch" >"$jobs/$tree.$crate.scratch"
        printf '%s\n' "$dir" "$line" >"$jobs/$tree.$crate.incremental"
    done
done
# count JOB: the instructions of the job's command (its folder on the first
# line, the rustc command on the second), after a touch of the source.
count() {
    local dir line
    dir=$(sed -n 1p "$1")
    line=$(sed -n 2p "$1")
    touch "$dir/src/lib.rs"
    (cd "$dir" && LD_LIBRARY_PATH=$rustc_lib eval "valgrind --tool=callgrind \
        --callgrind-out-file=/dev/null $line" >/dev/null 2>"$1.valgrind")
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1.valgrind" >"$1.count"
}
export -f count
export rustc_lib
ls "$jobs"/*.scratch "$jobs"/*.incremental | xargs -P "${JOBS:-8}" -I{} bash -c 'count {}'
if [ ! -f "$revdir/done" ]; then
    mkdir -p "$revdir"
    cp "$jobs"/rev.*.count "$revdir/"
    cp -r "$work/fixtures-rev" "$revdir/fixtures"
    touch "$revdir/done"
fi
[ -z "${BEFORE_ONLY:-}" ] || exit 0

# c TREE CRATE MODE: the count, in millions.
c() {
    local file=$jobs/$1.$2.$3.count
    [ "$1" = rev ] && file=$revdir/$1.$2.$3.count
    awk '{ printf "%.0f", $1 / 1e6 }' "$file"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
per_use() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.2f M", (a - b) / n }'; }

echo "\`cargo check\`, instructions (callgrind); before: $rev ($(git -C "$work/rev" rev-parse --short HEAD))"
echo
echo "| crate | mode | before | after | after / before | syn-2 peer | after / peer |"
echo "|---|---|---|---|---|---|---|"
for mode in scratch incremental; do
    for crate in derive_ours derive_pasted; do
        b=$(c rev $crate $mode) a=$(c "$this" $crate $mode) p=$(c "$this" derive_peer $mode)
        echo "| ${DERIVES:-2000} \`derive(ULE)\`, ${crate#derive_} | $mode | $b M | $a M | $(ratio "$a" "$b") | $p M | $(ratio "$a" "$p") |"
    done
done
echo
echo "| crate | mode | before | after | items alone | per use: before | after | after / before |"
echo "|---|---|---|---|---|---|---|---|"
for mode in scratch incremental; do
    for kind in varule nested; do
        n=${VARULES:-500}
        [ $kind = nested ] && n=$((2 * ${NESTED:-165}))
        bare=$(c "$this" ${kind}_bare $mode)
        for crate in ${kind}_ours ${kind}_pasted; do
            b=$(c rev $crate $mode) a=$(c "$this" $crate $mode)
            ub=$(per_use "$b" "$bare" "$n") ua=$(per_use "$a" "$bare" "$n")
            echo "| $n \`$([ $kind = varule ] && echo make_varule || echo make_ule)\`, ${crate#*_} | $mode | $b M | $a M | $bare M | $ub | $ua | $(ratio "$((a - bare))" "$((b - bare))") |"
        done
    done
done
echo
echo "Output token trees per use (\`kestrow-expand --no-format\`, the expansion less the items alone):"
echo
echo "| macro | before | after |"
echo "|---|---|---|"
tokens() { # TREE CRATE BARE N
    local fixtures=$work/fixtures-$1
    [ "$1" = rev ] && fixtures=$revdir/fixtures
    python3 "$root/scripts/count-token-trees.py" "$fixtures/$2/src/lib.rs" "$fixtures/$3/src/lib.rs" "$4"
}
echo "| \`derive(ULE)\`, four fields | $(tokens rev derive_pasted derive_bare "${DERIVES:-2000}") | $(tokens "$this" derive_pasted derive_bare "${DERIVES:-2000}") |"
echo "| \`make_varule\`, four fields | $(tokens rev varule_pasted varule_bare "${VARULES:-500}") | $(tokens "$this" varule_pasted varule_bare "${VARULES:-500}") |"
echo "| \`make_ule\`, four fields (half of them nested) | $(tokens rev nested_pasted nested_bare $((2 * ${NESTED:-165}))) | $(tokens "$this" nested_pasted nested_bare $((2 * ${NESTED:-165}))) |"
