#!/usr/bin/env bash
# Writes the user crates that scripts/bench-build.sh builds and checks.
#
#   gen-user-crates.sh OUT_DIR REPO_ROOT KESTROW_EXPAND
#
# DERIVES, VARULES and NESTED (2000, 500 and 165 by default) set how many
# items the per-use crates hold: DERIVES `derive(ULE)` structs, VARULES
# `make_varule` records, NESTED pairs of `make_ule` structs, one holding two
# of the other kind.
#
# Each crate is a workspace of its own under OUT_DIR. The `*_pasted` crates
# hold what the macros write, pasted in by kestrow-expand, so that checking
# them costs what the generated code costs and nothing more.
set -euo pipefail

out=$1
root=$(cd "$2" && pwd)
expand=$3
mkdir -p "$out"

# crate NAME DEPENDENCY-LINES...: a library crate with those dependencies.
crate() {
    local name=$1
    shift
    mkdir -p "$out/$name/src"
    {
        printf '[package]\nname = "%s"\nversion = "0.1.0"\nedition = "2021"\npublish = false\n\n' "$name"
        printf '[dependencies]\n'
        printf '%s\n' "$@"
        printf '\n[workspace]\n'
    } >"$out/$name/Cargo.toml"
}

runtime_dep="kestrow = { path = \"$root/runtime\" }"
ours_dep="kestrow_derive = { path = \"$root\" }"
peer_dep="syn_peer = { path = \"$root/bench/build/syn_peer\" }"
serde_dep='serde = { version = "1", features = ["derive"] }'

# derive(ULE) on COUNT structs, the derive named by the path $1.
ule_items() {
    local path=$1 count=$2
    echo '#![allow(warnings)]'
    for ((i = 0; i < count; i++)); do
        cat <<RUST
#[derive($path, Clone, Copy)]
#[repr(C, packed)]
pub struct Row$i {
    pub flag: u8,
    pub id: kestrow::ule::U32ULE,
    pub level: kestrow::ule::U16ULE,
    pub letter: kestrow::ule::CharULE,
}
RUST
    done
}

# make_varule on COUNT structs with three variable-size fields.
varule_items() {
    local count=$1
    printf '#![allow(warnings)]\nuse kestrow::{KestRow, VarKestRow};\nuse std::borrow::Cow;\n'
    for ((i = 0; i < count; i++)); do
        cat <<RUST
#[kestrow_derive::make_varule(Record${i}ULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Record$i<'a> {
    pub id: u32,
    pub name: Cow<'a, str>,
    pub nums: KestRow<'a, u32>,
    pub tags: VarKestRow<'a, str>,
}
RUST
    done
}

# make_ule on COUNT pairs of structs, the second holding two of the first.
nested_items() {
    local count=$1
    echo '#![allow(warnings)]'
    for ((i = 0; i < count; i++)); do
        cat <<RUST
#[kestrow_derive::make_ule(Leaf${i}ULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Leaf$i { pub a: u8, pub b: u16, pub c: u32, pub d: bool }
#[kestrow_derive::make_ule(Node${i}ULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Node$i { pub id: u32, pub left: Leaf$i, pub right: Leaf$(((i + 1) % count)), pub flag: bool }
RUST
    done
}

# A small crate that uses each of the four macros a few times.
small_items() {
    cat <<'RUST'
#![allow(warnings)]
use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;

#[derive(kestrow_derive::ULE, Clone, Copy)]
#[repr(C, packed)]
pub struct Header {
    pub magic: kestrow::ule::U32ULE,
    pub version: u8,
    pub sealed: bool,
}

#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
pub struct Named {
    pub tag: u8,
    pub name: str,
}

#[kestrow_derive::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: u32,
    pub y: u16,
    pub label: char,
}

#[kestrow_derive::make_ule(ShapeULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Shape {
    Circle = 0,
    Square = 1,
    Triangle = 2,
}

#[kestrow_derive::make_varule(PersonULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::derive(Debug)]
pub struct Person<'a> {
    pub age: u32,
    pub name: Cow<'a, str>,
}

#[kestrow_derive::make_varule(RecordULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Record<'a> {
    pub id: u16,
    pub name: Cow<'a, str>,
    pub nums: KestRow<'a, u32>,
    pub tags: VarKestRow<'a, str>,
}

pub fn round_trip(person: &Person<'_>) -> Person<'static> {
    let stored: Box<PersonULE> = kestrow::ule::encode_varule_to_box(person);
    let back = Person::from(&*stored);
    Person { age: back.age, name: Cow::Owned(back.name.into_owned()) }
}
RUST
}

# pasted NAME SOURCE-CRATE: NAME holds SOURCE-CRATE's code with every macro
# use expanded, and depends on the runtime only.
pasted() {
    crate "$1" "$runtime_dep"
    "$expand" --no-format "$out/$2/src/lib.rs" >"$out/$1/src/lib.rs"
}

crate derive_ours "$runtime_dep" "$ours_dep"
ule_items kestrow_derive::ULE "${DERIVES:-2000}" >"$out/derive_ours/src/lib.rs"
crate derive_peer "$runtime_dep" "$peer_dep"
ule_items syn_peer::ULE "${DERIVES:-2000}" >"$out/derive_peer/src/lib.rs"
pasted derive_pasted derive_ours
crate derive_bare "$runtime_dep"
sed 's/kestrow_derive::ULE, //' "$out/derive_ours/src/lib.rs" >"$out/derive_bare/src/lib.rs"
# The pasted-in crate with a derive on every struct that reads its input and
# writes nothing: what any derive costs before its output.
crate derive_floor "$runtime_dep" "floor_derive = { path = \"$root/bench/build/floor_derive\" }"
sed 's/^#\[derive(Clone, Copy)\]$/#[derive(floor_derive::Floor, Clone, Copy)]/' \
    "$out/derive_pasted/src/lib.rs" >"$out/derive_floor/src/lib.rs"

crate varule_ours "$runtime_dep" "$ours_dep"
varule_items "${VARULES:-500}" >"$out/varule_ours/src/lib.rs"
pasted varule_pasted varule_ours

# bare NAME SOURCE-CRATE: NAME holds SOURCE-CRATE's code without the macros'
# attributes: the user's items alone, the base of what the macros add.
bare() {
    crate "$1" "$runtime_dep"
    grep -v '^#\[kestrow_derive::make_' "$out/$2/src/lib.rs" >"$out/$1/src/lib.rs"
}
bare varule_bare varule_ours

crate nested_ours "$runtime_dep" "$ours_dep"
nested_items "${NESTED:-165}" >"$out/nested_ours/src/lib.rs"
pasted nested_pasted nested_ours
bare nested_bare nested_ours

crate small_ours "$runtime_dep" "$ours_dep"
small_items >"$out/small_ours/src/lib.rs"
pasted small_pasted small_ours

# A crate that already builds serde_derive, alone and with each macro crate.
serde_item='#[derive(serde::Serialize, serde::Deserialize)]
pub struct Settings {
    pub name: String,
    pub level: u8,
}'
crate serde_base "$serde_dep"
echo "$serde_item" >"$out/serde_base/src/lib.rs"
crate serde_ours "$serde_dep" "$ours_dep"
printf '%s\npub use kestrow_derive::ULE;\n' "$serde_item" >"$out/serde_ours/src/lib.rs"
crate serde_peer "$serde_dep" "$peer_dep"
printf '%s\npub use syn_peer::ULE;\n' "$serde_item" >"$out/serde_peer/src/lib.rs"
