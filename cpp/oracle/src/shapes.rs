//! A type of every shape the macros store, read back by the C++ tests through the
//! views `kestrow-expand --emit-cpp` writes from this file.

use kestrow::maps::{KestMap, KestMapULE};
use kestrow::ule::{CharULE, OptionULE, OptionVarULE, U16ULE, U32ULE};
use kestrow::vecs::Index16;
use kestrow::{KestRow, KestSlice, VarKestRow, VarKestSlice};
use std::borrow::Cow;

/// Discriminants that do not start at 0.
#[kestrow::make_ule(ToneULE)]
#[kestrow::derive(Debug)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[repr(u8)]
pub enum Tone {
    Low = 3,
    Mid = 4,
    High = 5,
}

/// Every primitive type.
#[kestrow::make_ule(PrimsULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Prims {
    pub a: u8,
    pub b: i8,
    pub c: bool,
    pub d: u16,
    pub e: i16,
    pub f: u32,
    pub g: i32,
    pub h: u64,
    pub i: i64,
    pub j: u128,
    pub k: i128,
    pub l: char,
}

#[kestrow::make_ule(PointULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

/// A tuple struct holding other companions.
#[kestrow::make_ule(MarkULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Mark(pub Point, pub Tone, pub char);

/// Fields stored as written, a keyword among their names.
#[derive(Copy, Clone, kestrow::ULE)]
#[repr(C, packed)]
pub struct Header {
    pub magic: U32ULE,
    pub flag: bool,
    pub letter: CharULE,
    pub r#class: <Tone as kestrow::ule::AsULE>::ULE,
    pub at: PointULE,
}

/// One variable-size field: no index in front of it.
#[kestrow::make_varule(NoteULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Note<'a> {
    pub id: u16,
    pub text: Cow<'a, str>,
}

/// Every kind of variable-size field, behind a four-byte index.
#[kestrow::make_varule(DocULE)]
#[kestrow::format(kestrow::vecs::Index32)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Doc<'a> {
    pub title: Cow<'a, str>,
    pub tags: VarKestRow<'a, str>,
    pub marks: KestRow<'a, Mark>,
    pub raw: Cow<'a, [u8]>,
    pub words: Cow<'a, [U16ULE]>,
    pub notes: VarKestRow<'a, NoteULE>,
    pub rows: VarKestRow<'a, [u8]>,
}

/// Variable-size fields before a fixed-size one, behind the default two-byte index.
#[kestrow::make_varule(MixedULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Mixed<'a> {
    pub name: Cow<'a, str>,
    pub id: u32,
    pub flags: KestRow<'a, bool>,
    pub letters: KestRow<'a, char>,
}

/// A packed struct with an unsized list of records behind a two-byte index.
#[derive(kestrow::VarULE)]
#[repr(C, packed)]
pub struct Bundle {
    pub header: Header,
    pub notes: VarKestSlice<NoteULE, Index16>,
}

/// The quick start's record.
#[kestrow::make_varule(DriverULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Driver<'a> {
    pub number: u32,
    pub name: Cow<'a, str>,
}

/// FORMAT.md's record behind a four-byte index.
#[kestrow::make_varule(LabelULE)]
#[kestrow::format(kestrow::vecs::Index32)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Label<'a> {
    pub id: u8,
    pub name: Cow<'a, str>,
    pub codes: KestRow<'a, u16>,
}

/// FORMAT.md's `derive(VarULE)` struct: fixed-size fields, then one unsized field.
#[derive(kestrow::VarULE)]
#[repr(C, packed)]
pub struct Tagged {
    pub tag: U16ULE,
    pub names: VarKestSlice<str, Index16>,
}

/// An `Option` of each kind of payload: an integer, a record, an enum, a `char`, an
/// `Option`.
#[kestrow::make_ule(SlotULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Slot {
    pub id: u8,
    pub big: Option<i128>,
    pub at: Option<Point>,
    pub tone: Option<Tone>,
    pub letter: Option<char>,
    pub nested: Option<Option<u16>>,
}

/// The stored form of an `Option` as a field written out.
#[derive(Copy, Clone, kestrow::ULE)]
#[repr(C, packed)]
pub struct Link {
    pub id: U32ULE,
    pub parent: OptionULE<U32ULE>,
}

/// Optional fields of both sizes: fixed-size ones among the fixed fields, the others
/// behind the index.
#[kestrow::make_varule(EntryULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Entry<'a> {
    pub id: u16,
    pub parent: Option<u32>,
    pub name: Option<Cow<'a, str>>,
    pub tags: Option<VarKestRow<'a, str>>,
}

/// An optional variable-size field written out, the last of a packed struct.
#[derive(kestrow::VarULE)]
#[repr(C, packed)]
pub struct Caption {
    pub id: U16ULE,
    pub text: OptionVarULE<str>,
}

/// Maps keyed by each kind of key C++ orders, one optional, among other fields.
#[kestrow::make_varule(AtlasULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Atlas<'a> {
    pub version: u32,
    pub title: Cow<'a, str>,
    pub notes: KestMap<'a, u32, NoteULE>,
    pub by_name: KestMap<'a, str, u16>,
    pub by_bytes: KestMap<'a, [u8], char>,
    pub codes: Option<KestMap<'a, i8, bool>>,
}

/// One map, the only variable-size field: no index in front of it.
#[kestrow::make_varule(RosterULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Roster<'a> {
    pub season: u16,
    pub by_tone: KestMap<'a, Tone, str>,
}

/// A stored map written out with lists of other index formats.
#[derive(kestrow::VarULE)]
#[repr(C, packed)]
pub struct Directory {
    pub version: U16ULE,
    pub names: KestMapULE<str, u32, VarKestSlice<str, Index16>, KestSlice<u32>>,
}
