#!/usr/bin/env bash
# What the bounds on fields of other types cost inside rustc: callgrind's
# instruction count for `cargo check` of a crate of 60 plain make_ule structs,
# 60 make_ule structs holding two of them each, and 30 make_varule records with
# one of them and a slice of their companions, built against this tree and
# against REV (default: main) checked out in a worktree; then the same without
# the make_varule records. The macros' own time is included.
#
#   scripts/bench-field-bounds.sh [REV]
#
# Needs valgrind; a few minutes; not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rev=${1:-main}
work=$root/target-bench/field-bounds
command -v valgrind >/dev/null || { echo "bench-field-bounds: needs valgrind" >&2; exit 1; }
mkdir -p "$work"
if [ ! -d "$work/rev" ]; then git worktree add -q --detach "$work/rev" "$rev"; fi
git -C "$work/rev" checkout -q --detach "$rev"

# source WITH_VARULE: the crate's main.rs.
source_of() {
    [ "$1" = yes ] && echo 'use std::borrow::Cow;'
    for i in $(seq 0 59); do
        cat <<EOF
#[kestrow::make_ule(Leaf${i}ULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::derive(Debug)]
pub struct Leaf$i { pub a: u8, pub b: u16, pub c: u32, pub d: bool }
#[kestrow::make_ule(Node${i}ULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Node$i { pub id: u32, pub left: Leaf$i, pub right: Leaf$(((i + 1) % 60)), pub flag: bool }
EOF
    done
    if [ "$1" = yes ]; then
        for i in $(seq 0 29); do
            cat <<EOF
#[kestrow::make_varule(Rec${i}ULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Rec$i<'a> { pub id: u32, pub leaf: Leaf$i, pub name: Cow<'a, str>, pub leaves: Cow<'a, [Leaf${i}ULE]> }
EOF
        done
    fi
    echo 'fn main() {}'
}

# count TREE WITH_VARULE: instructions of rustc checking the crate again.
count() {
    local dir=$work/crate-$(basename "$1")-$2
    mkdir -p "$dir/src"
    source_of "$2" >"$dir/src/main.rs"
    cat >"$dir/Cargo.toml" <<EOF
[package]
name = "field-bounds"
version = "0.0.0"
edition = "2021"
publish = false
[dependencies]
kestrow = { path = "$1/runtime", features = ["derive"] }
[workspace]
EOF
    (cd "$dir" && cargo check -q)
    touch "$dir/src/main.rs"
    local line
    line=$(cd "$dir" && cargo check -v 2>&1 | grep 'Running `' | tail -1)
    line=${line#*Running \`}
    line=${line%\`}
    # Without the incremental cache, which would skip the work to count.
    line=$(sed 's/-C incremental=[^ ]*//' <<<"$line")
    (cd "$dir" && eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $line" 2>&1) |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

for varule in yes no; do
    before=$(count "$work/rev" $varule)
    after=$(count "$root" $varule)
    awk -v r="$rev" -v v=$varule -v b="$before" -v a="$after" 'BEGIN {
        printf "make_varule records %s: %s %.1f M, this tree %.1f M (%+.1f%%)\n",
            v, r, b / 1e6, a / 1e6, 100 * (a - b) / b }'
done
