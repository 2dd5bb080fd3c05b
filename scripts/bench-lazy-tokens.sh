#!/usr/bin/env bash
# What the lazy view adds to each make_varule use, in tokens of the output
# (`kestrow-expand --no-format`, counted as a proc macro receives them by
# bench/build/count_tokens): two companions of a file's shape, a record and
# the top level holding a list of them, without and with #[kestrow::derive(Lazy)].
#
#   scripts/bench-lazy-tokens.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/target/lazy-tokens
mkdir -p "$work"

cargo build -q --release -p kestrow-expand
CARGO_TARGET_DIR=$work/count cargo build -q --release \
    --manifest-path bench/build/count_tokens/Cargo.toml

# fixture DERIVE: the two companions, with DERIVE on each (empty: none).
fixture() {
    cat <<RS
#[kestrow::make_varule(PlaceULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
$1
pub struct Place<'a> {
    pub id: u32,
    pub name: Cow<'a, str>,
}

#[kestrow::make_varule(FileULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
$1
pub struct File<'a> {
    pub version: u32,
    pub places: VarKestRow<'a, PlaceULE>,
}
RS
}

fixture "" >"$work/plain.rs"
fixture "#[kestrow::derive(Lazy)]" >"$work/lazy.rs"
for name in plain lazy; do
    target/release/kestrow-expand --no-format "$work/$name.rs" >"$work/$name.expanded.rs"
done
"$work/count/release/count_tokens" "$work/plain.expanded.rs" "$work/lazy.expanded.rs" |
    awk '{ n[NR] = $1 }
        END { printf "per companion: %d tokens without Lazy, %d with (%+d, %+.1f%%)\n",
              n[1] / 2, n[2] / 2, (n[2] - n[1]) / 2, 100 * (n[2] - n[1]) / n[1] }'
