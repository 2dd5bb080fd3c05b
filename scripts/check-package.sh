#!/usr/bin/env bash
# Packages kestrow_derive and kestrow as they would be published, then builds
# and runs a small crate outside the repository that depends on the packages
# the way a user does (`kestrow = { version, features = ["derive"] }`), offline.
# Its two programs: every macro once, and the common job at a realistic size
# (scripts/package-user/records.rs: 100,000 records of about 40 bytes with the
# default types, written to a file, read back in place, looked up in a map).
# Also checks that the packages ship no engine folder the crate does not build
# from, and that the user's build prints no warnings. Publishing itself goes in
# the order ARCHITECTURE.md gives ("Publishing").
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrow-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# The dependencies are in cargo's cache once the workspace has been built;
# fetch them if not, then work offline.
cargo fetch --locked -q
cargo package -q --offline --no-verify --allow-dirty -p kestrow_derive -p kestrow \
  --target-dir "$work/package-target"

mkdir -p "$work/crates"
for crate in "$work"/package-target/package/*.crate; do
  tar -xzf "$crate" -C "$work/crates"
done
derive_dir=$(echo "$work"/crates/kestrow_derive-*)
runtime_dir=$(echo "$work"/crates/kestrow-[0-9]*)
[ -f "$derive_dir/build.rs" ] && [ -f "$runtime_dir/src/lib.rs" ] || fail "unexpected package layout"

stray=$(cd "$derive_dir" && find engine -path 'engine/cli/*' -o -path 'engine/tests/*' \
  -o -path 'engine/fuzz/*' -o -path 'engine/bench/*')
[ -z "$stray" ] || fail "kestrow_derive ships files it does not build from: $stray"
for dir in "$derive_dir" "$runtime_dir"; do
  for file in LICENSE-MIT LICENSE-APACHE; do
    [ -s "$dir/$file" ] || fail "$(basename "$dir") lacks $file"
  done
  if grep -n 'scripts/' "$dir"/README*.md; then
    fail "the README of $(basename "$dir") points at scripts the package does not ship"
  fi
done

user="$work/user"
mkdir -p "$user/src/bin"
cp scripts/package-user/records.rs "$user/src/bin/records.rs"
cat >"$user/Cargo.toml" <<TOML
[package]
name = "kestrow-user"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
kestrow = { version = "0.1", features = ["derive"] }

# The packages stand in for the registry's copies.
[patch.crates-io]
kestrow = { path = "$runtime_dir" }
kestrow_derive = { path = "$derive_dir" }

[workspace]
TOML
cat >"$user/src/main.rs" <<'RUST'
use kestrow::ule::{AsULE, VarULE, ULE};
use kestrow::KestRow;
use std::borrow::Cow;

#[derive(kestrow::ULE, Clone, Copy)]
#[repr(C, packed)]
pub struct Header {
    pub version: u8,
    pub count: kestrow::ule::U32ULE,
}

#[derive(kestrow::VarULE)]
#[repr(C, packed)]
pub struct Label {
    pub id: kestrow::ule::U16ULE,
    pub text: str,
}

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::derive(Debug)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

#[kestrow::make_ule(LevelULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Level {
    Low = 0,
    High = 1,
}

#[kestrow::make_varule(TrackULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[kestrow::derive(Debug)]
pub struct Track<'a> {
    pub at: Point,
    pub level: Level,
    pub name: Cow<'a, str>,
    pub marks: KestRow<'a, u16>,
}

fn main() {
    let headers = Header::parse_bytes_to_slice(&[1, 2, 0, 0, 0]).expect("a valid header");
    let count = headers[0].count;
    println!("header: version {} count {}", headers[0].version, u32::from_unaligned(count));

    let label = Label::parse_bytes(b"\x07\x00seven").expect("a valid label");
    println!("label: {} {}", u16::from_unaligned(label.id), &label.text);

    let point = Point { x: -3, y: 4 };
    println!("point: {:?}", Point::from_unaligned(point.to_unaligned()));
    println!("levels: {:?}", LevelULE::parse_bytes_to_slice(&[0, 1, 2]).map(|s| s.len()).is_err());

    let track = Track {
        at: point,
        level: Level::High,
        name: Cow::Borrowed("intro"),
        marks: KestRow::alloc_from_slice(&[10, 20]),
    };
    let stored = kestrow::ule::encode_varule_to_box(&track);
    let bytes = stored.as_bytes().to_vec();
    let read = TrackULE::parse_bytes(&bytes).expect("the encoded track");
    let back = Track::from(read);
    println!("track: {} {:?} {:?} {:?}", back.name, back.level, back.at, back.marks.iter().collect::<Vec<_>>());
    println!("round trip: {}", back == track);
    println!("truncated: {}", TrackULE::parse_bytes(&bytes[..bytes.len() - 1]).is_err());
}
RUST

if ! (cd "$user" && cargo build -q --offline --target-dir "$work/user-target" 2>"$work/build.log"); then
  cat "$work/build.log" >&2
  fail "the user crate does not build against the packages"
fi
if grep -q 'warning' "$work/build.log"; then
  cat "$work/build.log" >&2
  fail "building the user crate prints warnings"
fi

expected='header: version 1 count 2
label: 7 seven
point: Point { x: -3, y: 4 }
levels: true
track: intro High Point { x: -3, y: 4 } [10, 20]
round trip: true
truncated: true'
actual=$("$work/user-target/debug/kestrow-user")
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the user crate's output differs"
fi

expected='records: 100000
bytes per record in the list: 43.00
read back: true, in place: true, owned: false
lookup of 753549647: Some("place-076543")
found equal: true
absent id: true
damaged: true'
actual=$("$work/user-target/debug/records")
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the user crate's records program's output differs"
fi
echo "check-package: both packages build a user crate offline; its programs' output is as expected"
