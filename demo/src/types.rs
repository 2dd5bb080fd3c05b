//! The demo's data model, one type per macro use.
//!
//! A data file is a header followed by a list of chunks; one chunk holds the sorted
//! player ids, another the player records in the same order, so that a binary search
//! over the ids finds a record without decoding anything.

use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;

/// How far a player has come: one byte on disk, and only 0 to 3 are valid.
#[kestrow::make_ule(LevelULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
#[repr(u8)]
pub enum Level {
    Novice = 0,
    Regular = 1,
    Expert = 2,
    Master = 3,
}

/// One week's result.
#[kestrow::make_ule(ScoreULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
#[kestrow::derive(Debug)]
pub struct Score {
    pub week: u16,
    pub points: u32,
}

/// A player: fixed-size fields, then a name and two lists of variable size.
#[kestrow::make_varule(PlayerULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Player<'a> {
    pub id: u32,
    pub level: Level,
    pub name: Cow<'a, str>,
    pub clubs: VarKestRow<'a, str>,
    pub scores: KestRow<'a, Score>,
}

/// One part of the file: a tag, a checksum of the data, the data.
#[kestrow::make_varule(ChunkULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Chunk<'a> {
    pub tag: u32,
    pub checksum: u32,
    pub data: Cow<'a, [u8]>,
}

/// The fixed-size start of a data file.
#[derive(Copy, Clone, kestrow::ULE)]
#[repr(C, packed)]
pub struct FileHeader {
    pub magic: <u32 as kestrow::ule::AsULE>::ULE,
    pub version: u8,
    pub records: <u32 as kestrow::ule::AsULE>::ULE,
}

/// A whole data file, validated in one call: the header, then every chunk. The
/// chunks are indexed with the lists' default 32-bit positions, as a file is larger
/// than 64 KiB.
#[derive(kestrow::VarULE)]
#[repr(C, packed)]
pub struct DataFile {
    pub header: FileHeader,
    pub chunks: kestrow::VarKestSlice<ChunkULE>,
}

pub const MAGIC: u32 = u32::from_le_bytes(*b"KEST");
pub const VERSION: u8 = 1;
pub const KEYS: u32 = u32::from_le_bytes(*b"KEYS");
pub const RECORDS: u32 = u32::from_le_bytes(*b"RECS");
