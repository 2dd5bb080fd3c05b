//! The runtime's benchmark cases, shared by the two benchmark targets: `runtime` (the
//! cases alone) and `runtime_callers` (the same cases in a crate whose modules also
//! validate slices of every primitive, with lengths only known at run time, as users'
//! crates do; see `other_callers!`).
//!
//! Each shape is a module of its own with the types kestrow's macros generate for it, as
//! a user's module would hold them, and is measured against the idiomatic types of
//! zerocopy and bytemuck (rkyv for the variable records):
//!
//! - `rec9`: `{u32, bool, char, enum}`, 9 bytes (12 for the peers, aligned);
//! - `rec13`: `{u32, bool, char, enum, u32}`, 13 bytes (16);
//! - `bools8`: eight `bool`s, 8 bytes;
//! - `ints24`: integers only, 24 bytes, so validation is a length check;
//! - `chars`, `bools`, `enums`: slices of `char`, `bool` and a `make_ule` enum;
//! - `var`: records of an id, a name and a list of `u32` scores in a `VarKestSlice`
//!   with 32-bit indices, against an archived `Vec` of rkyv (checked with bytecheck).
//! - `nested`: the same kind of records holding a list of `make_ule` structs that hold
//!   another (`nested.rs`), against rkyv.
//!
//! - `search`: lookups in a map of `u32` keys to `char` values (`search.rs`), at 1K and
//!   100K keys in cache and 10M in memory, against the standard library's
//!   `binary_search` on aligned vectors and the peers' slices of pairs.
//!
//! Operations: `validate` (bytes to a checked view), `read` (the sum of every field of
//! every record), and for `var` also `sum_id` (the fixed field of every record),
//! `sum_scores` (every list element) and `encode` (records to bytes). `floor`, where it
//! appears, is the sum of the 64-bit words of kestrow's bytes: the memory bandwidth that
//! bounds any pass over them. `var/sum_id` also runs `lines`, one word of each 64-byte
//! line of kestrow's bytes: the least any pass costs that touches every line, as a read
//! of the records' fixed fields does when records are shorter than a line (criterion's
//! own output shows it; the tables leave it out).
//!
//! Every case runs at two scales (`KESTROW_BENCH_SCALE`, default `cache,memory`):
//! `cache`, 16,384 records (1,000 and 20,000 for `var` and `nested`), which stay in the L2
//! cache, and `memory`, 64 MiB of kestrow's bytes (one million records for `var`, 36 MB,
//! and `nested`, about 110 MB), more than the last-level cache. The libraries of a case
//! run side by side: every iteration runs all of them in rotating order and each
//! library's figure counts only its own passes (see `rotating`), so that a busy machine
//! slows them alike.
//!
//! `KESTROW_BENCH_COUNT=group:library:passes` runs that one pass so many times over the
//! `cache` data instead of benchmarking, for instruction counts under valgrind
//! (`scripts/bench-runtime-instructions.sh`).

use criterion::{black_box, Criterion, SamplingMode, Throughput};

mod nested;
mod search;
use std::time::{Duration, Instant};

/// A small deterministic generator, so that every library gets the same records.
pub struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        // xorshift64*
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D)
    }

    fn below(&mut self, n: u64) -> u64 {
        self.next() % n
    }

    fn letter(&mut self) -> char {
        const LETTERS: [char; 8] = ['a', 'Z', '7', 'é', 'ß', 'λ', '中', '🦀'];
        LETTERS[self.below(8) as usize]
    }
}

/// Bytes with the alignment of `u64`, for the peers whose types are aligned and for the
/// floor's word sum.
fn aligned(bytes: &[u8]) -> Vec<u64> {
    let mut words = vec![0u64; bytes.len().div_ceil(8)];
    bytemuck::cast_slice_mut::<u64, u8>(&mut words)[..bytes.len()].copy_from_slice(bytes);
    words
}

/// The first `len` bytes of `words`.
fn prefix(words: &[u64], len: usize) -> &[u8] {
    &bytemuck::cast_slice::<u64, u8>(words)[..len]
}

#[inline(never)]
fn sum_words(words: &[u64]) -> u64 {
    words.iter().fold(0u64, |acc, w| acc.wrapping_add(*w))
}

/// The sum of the first word of every 64-byte line.
#[inline(never)]
fn sum_lines(words: &[u64]) -> u64 {
    words
        .iter()
        .step_by(8)
        .fold(0u64, |acc, w| acc.wrapping_add(*w))
}

/// The `make_ule` enum of the shapes: five levels, discriminants 0 to 4.
macro_rules! level_enum {
    () => {
        #[kestrow_derive::make_ule(LevelULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        #[repr(u8)]
        pub enum Level {
            Trace = 0,
            Debug = 1,
            Info = 2,
            Warn = 3,
            Error = 4,
        }

        pub fn level(n: u8) -> Level {
            [
                Level::Trace,
                Level::Debug,
                Level::Info,
                Level::Warn,
                Level::Error,
            ][n as usize]
        }
    };
}

/// The same enum for the peers (zerocopy's derives; bytemuck's `CheckedBitPattern`).
macro_rules! peer_level {
    ($($derive:path),*) => {
        #[allow(dead_code)]
        #[derive($($derive),*, Clone, Copy)]
        #[repr(u8)]
        pub enum Level {
            Trace = 0,
            Debug = 1,
            Info = 2,
            Warn = 3,
            Error = 4,
        }

        // bytemuck's values come from the zerocopy type's bytes.
        #[allow(dead_code)]
        pub fn level(n: u8) -> Level {
            [
                Level::Trace,
                Level::Debug,
                Level::Info,
                Level::Warn,
                Level::Error,
            ][n as usize]
        }
    };
}

/// kestrow's side of a fixed shape: `parse_bytes_to_slice` and a read of every record
/// through `KestSlice`, summed by `$sum`.
macro_rules! kestrow_passes {
    ($ty:ty, $ule:ty, |$r:ident| $sum:expr) => {
        pub type Value = $ty;

        pub fn bytes(values: &[$ty]) -> Vec<u8> {
            let unaligned: Vec<$ule> = values
                .iter()
                .map(|v| kestrow::ule::AsULE::to_unaligned(*v))
                .collect();
            <$ule as kestrow::ule::ULE>::slice_as_bytes(&unaligned).to_vec()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            <$ule as kestrow::ule::ULE>::parse_bytes_to_slice(bytes)
                .unwrap()
                .len()
        }

        pub fn slice(bytes: &[u8]) -> &[$ule] {
            <$ule as kestrow::ule::ULE>::parse_bytes_to_slice(bytes).unwrap()
        }

        #[inline(never)]
        pub fn read(slice: &[$ule]) -> u64 {
            // Wrapping: the integers' sums overflow, and debug builds check.
            kestrow::KestSlice::<$ty>::from_ule_slice(slice)
                .iter()
                .fold(0u64, |acc, $r| acc.wrapping_add($sum))
        }

        other_callers!();
    };
}

/// A peer's side of a fixed shape: `$validate` turns bytes into the checked slice.
macro_rules! peer_passes {
    ($ty:ty, $validate:expr, |$r:ident| $sum:expr) => {
        pub type Value = $ty;

        pub fn slice(bytes: &[u8]) -> &[$ty] {
            #[allow(clippy::redundant_closure_call)]
            ($validate)(bytes)
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            slice(bytes).len()
        }

        #[inline(never)]
        pub fn read(slice: &[$ty]) -> u64 {
            slice.iter().fold(0u64, |acc, $r| acc.wrapping_add($sum))
        }
    };
}

fn zc_slice<T: zerocopy::TryFromBytes + zerocopy::KnownLayout + zerocopy::Immutable>(
    bytes: &[u8],
) -> &[T] {
    <[T] as zerocopy::TryFromBytes>::try_ref_from_bytes(bytes).unwrap()
}

fn bm_slice<T: bytemuck::CheckedBitPattern>(bytes: &[u8]) -> &[T] {
    bytemuck::checked::try_cast_slice::<u8, T>(bytes).unwrap()
}

pub mod rec9 {
    pub mod k {
        level_enum!();

        #[kestrow_derive::make_ule(Rec9ULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Rec9 {
            pub id: u32,
            pub flag: bool,
            pub letter: char,
            pub level: Level,
        }

        kestrow_passes!(Rec9, Rec9ULE, |r| u64::from(r.id)
            + u64::from(r.flag)
            + u64::from(r.letter)
            + r.level as u64);
    }

    pub mod zc {
        use zerocopy::{Immutable, IntoBytes, KnownLayout, TryFromBytes};
        peer_level!(TryFromBytes, IntoBytes, KnownLayout, Immutable);

        #[derive(TryFromBytes, IntoBytes, KnownLayout, Immutable, Clone, Copy)]
        #[repr(C)]
        pub struct Rec9 {
            pub id: u32,
            pub letter: char,
            pub flag: bool,
            pub level: Level,
            pub pad: [u8; 2],
        }

        peer_passes!(Rec9, super::super::zc_slice::<Rec9>, |r| u64::from(r.id)
            + u64::from(r.flag)
            + u64::from(r.letter)
            + r.level as u64);
    }

    pub mod bm {
        use bytemuck::{CheckedBitPattern, NoUninit};
        peer_level!(CheckedBitPattern, NoUninit);

        #[derive(CheckedBitPattern, NoUninit, Clone, Copy)]
        #[repr(C)]
        pub struct Rec9 {
            pub id: u32,
            pub letter: char,
            pub flag: bool,
            pub level: Level,
            pub pad: [u8; 2],
        }

        peer_passes!(Rec9, super::super::bm_slice::<Rec9>, |r| u64::from(r.id)
            + u64::from(r.flag)
            + u64::from(r.letter)
            + r.level as u64);
    }
}

pub mod rec13 {
    pub mod k {
        level_enum!();

        #[kestrow_derive::make_ule(Rec13ULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Rec13 {
            pub id: u32,
            pub flag: bool,
            pub letter: char,
            pub level: Level,
            pub count: u32,
        }

        kestrow_passes!(Rec13, Rec13ULE, |r| u64::from(r.id)
            + u64::from(r.flag)
            + u64::from(r.letter)
            + r.level as u64
            + u64::from(r.count));
    }

    pub mod zc {
        use zerocopy::{Immutable, IntoBytes, KnownLayout, TryFromBytes};
        peer_level!(TryFromBytes, IntoBytes, KnownLayout, Immutable);

        #[derive(TryFromBytes, IntoBytes, KnownLayout, Immutable, Clone, Copy)]
        #[repr(C)]
        pub struct Rec13 {
            pub id: u32,
            pub letter: char,
            pub count: u32,
            pub flag: bool,
            pub level: Level,
            pub pad: [u8; 2],
        }

        peer_passes!(Rec13, super::super::zc_slice::<Rec13>, |r| u64::from(r.id)
            + u64::from(r.flag)
            + u64::from(r.letter)
            + r.level as u64
            + u64::from(r.count));
    }

    pub mod bm {
        use bytemuck::{CheckedBitPattern, NoUninit};
        peer_level!(CheckedBitPattern, NoUninit);

        #[derive(CheckedBitPattern, NoUninit, Clone, Copy)]
        #[repr(C)]
        pub struct Rec13 {
            pub id: u32,
            pub letter: char,
            pub count: u32,
            pub flag: bool,
            pub level: Level,
            pub pad: [u8; 2],
        }

        peer_passes!(Rec13, super::super::bm_slice::<Rec13>, |r| u64::from(r.id)
            + u64::from(r.flag)
            + u64::from(r.letter)
            + r.level as u64
            + u64::from(r.count));
    }
}

/// The sum of a record of eight flags, for every library.
macro_rules! sum_flags {
    ($r:ident) => {
        u64::from($r.a)
            + u64::from($r.b)
            + u64::from($r.c)
            + u64::from($r.d)
            + u64::from($r.e)
            + u64::from($r.f)
            + u64::from($r.g)
            + u64::from($r.h)
    };
}

/// A record of eight flags, with the given derives and `repr`.
macro_rules! bools8 {
    ($(#[$attr:meta])*) => {
        $(#[$attr])*
        #[derive(Copy, Clone)]
        pub struct Bools8 {
            pub a: bool,
            pub b: bool,
            pub c: bool,
            pub d: bool,
            pub e: bool,
            pub f: bool,
            pub g: bool,
            pub h: bool,
        }
    };
}

pub mod bools8 {
    pub mod k {
        bools8!(#[kestrow_derive::make_ule(Bools8ULE)] #[derive(PartialEq, Eq, PartialOrd, Ord, Debug)]);
        kestrow_passes!(Bools8, Bools8ULE, |r| sum_flags!(r));
    }

    pub mod zc {
        use zerocopy::{Immutable, IntoBytes, KnownLayout, TryFromBytes};
        bools8!(#[derive(TryFromBytes, IntoBytes, KnownLayout, Immutable)] #[repr(C)]);
        peer_passes!(Bools8, super::super::zc_slice::<Bools8>, |r| sum_flags!(r));
    }

    pub mod bm {
        use bytemuck::{CheckedBitPattern, NoUninit};
        bools8!(#[derive(CheckedBitPattern, NoUninit)] #[repr(C)]);
        peer_passes!(Bools8, super::super::bm_slice::<Bools8>, |r| sum_flags!(r));
    }
}

pub mod ints24 {
    pub mod k {
        #[kestrow_derive::make_ule(Ints24ULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Ints24 {
            pub value: u64,
            pub id: u32,
            pub total: u32,
            pub count: u16,
            pub kind: u16,
            pub delta: i32,
        }

        kestrow_passes!(Ints24, Ints24ULE, |r| r
            .value
            .wrapping_add(u64::from(r.id))
            .wrapping_add(u64::from(r.total))
            .wrapping_add(u64::from(r.count))
            .wrapping_add(u64::from(r.kind))
            .wrapping_add(r.delta as u64));
    }

    pub mod zc {
        use zerocopy::little_endian::{I32, U16, U32, U64};
        use zerocopy::{FromBytes, Immutable, IntoBytes, KnownLayout, Unaligned};

        #[derive(FromBytes, IntoBytes, KnownLayout, Immutable, Unaligned, Clone, Copy)]
        #[repr(C)]
        pub struct Ints24 {
            pub value: U64,
            pub id: U32,
            pub total: U32,
            pub count: U16,
            pub kind: U16,
            pub delta: I32,
        }

        peer_passes!(
            Ints24,
            |bytes| <[Ints24]>::ref_from_bytes(bytes).unwrap(),
            |r| r
                .value
                .get()
                .wrapping_add(u64::from(r.id.get()))
                .wrapping_add(u64::from(r.total.get()))
                .wrapping_add(u64::from(r.count.get()))
                .wrapping_add(u64::from(r.kind.get()))
                .wrapping_add(r.delta.get() as u64)
        );
    }

    pub mod bm {
        use bytemuck::{Pod, Zeroable};

        #[derive(Pod, Zeroable, Clone, Copy)]
        #[repr(C)]
        pub struct Ints24 {
            pub value: u64,
            pub id: u32,
            pub total: u32,
            pub count: u16,
            pub kind: u16,
            pub delta: i32,
        }

        peer_passes!(
            Ints24,
            |bytes| bytemuck::try_cast_slice::<u8, Ints24>(bytes).unwrap(),
            |r| r
                .value
                .wrapping_add(u64::from(r.id))
                .wrapping_add(u64::from(r.total))
                .wrapping_add(u64::from(r.count))
                .wrapping_add(u64::from(r.kind))
                .wrapping_add(r.delta as u64)
        );
    }
}

pub mod chars {
    pub mod k {
        kestrow_passes!(char, kestrow::ule::CharULE, |c| u64::from(c));
    }
    pub mod zc {
        peer_passes!(char, super::super::zc_slice::<char>, |c| u64::from(*c));
    }
    pub mod bm {
        peer_passes!(char, super::super::bm_slice::<char>, |c| u64::from(*c));
    }
}

pub mod bools {
    pub mod k {
        kestrow_passes!(bool, bool, |b| u64::from(b));
    }
    pub mod zc {
        peer_passes!(bool, super::super::zc_slice::<bool>, |b| u64::from(*b));
    }
    pub mod bm {
        peer_passes!(bool, super::super::bm_slice::<bool>, |b| u64::from(*b));
    }
}

pub mod enums {
    pub mod k {
        level_enum!();
        kestrow_passes!(Level, LevelULE, |l| l as u64);
    }
    pub mod zc {
        use zerocopy::{Immutable, IntoBytes, KnownLayout, TryFromBytes};
        peer_level!(TryFromBytes, IntoBytes, KnownLayout, Immutable);
        peer_passes!(Level, super::super::zc_slice::<Level>, |l| *l as u64);
    }
    pub mod bm {
        use bytemuck::{CheckedBitPattern, NoUninit};
        peer_level!(CheckedBitPattern, NoUninit);
        peer_passes!(Level, super::super::bm_slice::<Level>, |l| *l as u64);
    }
}

pub mod var {
    pub mod k {
        // The companion's comparisons of its fields are written out in full.
        #![allow(clippy::manual_range_contains)]
        use kestrow::KestRow;
        use std::borrow::Cow;

        #[kestrow_derive::make_varule(RecordULE)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Record<'a> {
            pub id: u32,
            pub name: Cow<'a, str>,
            pub scores: KestRow<'a, u32>,
        }

        pub type List = kestrow::VarKestSlice<RecordULE, kestrow::vecs::Index32>;
        pub type ListRow<'a> = kestrow::VarKestRow<'a, RecordULE, kestrow::vecs::Index32>;

        pub fn records(records: &[super::Record]) -> Vec<Record<'_>> {
            records
                .iter()
                .map(|r| Record {
                    id: r.id,
                    name: Cow::Borrowed(&r.name),
                    scores: KestRow::from(r.scores.as_slice()),
                })
                .collect()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            <List as kestrow::ule::VarULE>::parse_bytes(bytes)
                .unwrap()
                .len()
        }

        #[inline(never)]
        pub fn sum_id(list: &List) -> u64 {
            list.iter().map(|r| u64::from(r.id.get())).sum()
        }

        #[inline(never)]
        pub fn sum_scores(list: &List) -> u64 {
            list.iter()
                .map(|r| r.scores().iter().map(u64::from).sum::<u64>())
                .sum()
        }

        #[inline(never)]
        pub fn encode(records: &[Record<'_>]) -> usize {
            ListRow::from_elements(records).as_bytes().len()
        }

        other_callers!();
    }

    pub mod rk {
        use rkyv::rancor::Error;
        use rkyv::vec::ArchivedVec;
        use rkyv::{Archive, Serialize};

        #[derive(Archive, Serialize)]
        pub struct Record {
            pub id: u32,
            pub name: String,
            pub scores: Vec<u32>,
        }

        pub type Archived = ArchivedVec<ArchivedRecord>;

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            rkyv::access::<Archived, Error>(bytes).unwrap().len()
        }

        #[inline(never)]
        pub fn sum_id(list: &Archived) -> u64 {
            list.iter().map(|r| u64::from(r.id.to_native())).sum()
        }

        #[inline(never)]
        pub fn sum_scores(list: &Archived) -> u64 {
            list.iter()
                .map(|r| {
                    r.scores
                        .iter()
                        .map(|s| u64::from(s.to_native()))
                        .sum::<u64>()
                })
                .sum()
        }

        #[inline(never)]
        pub fn encode(records: &Vec<Record>) -> usize {
            rkyv::to_bytes::<Error>(records).unwrap().len()
        }
    }

    /// The logical record.
    #[derive(Clone)]
    pub struct Record {
        pub id: u32,
        pub name: String,
        pub scores: Vec<u32>,
    }

    pub fn records(n: usize) -> Vec<Record> {
        let mut rng = super::Rng(0x8CB9_2BA7_2F3D_8DD7);
        (0..n)
            .map(|i| {
                let len = 4 + rng.below(13) as usize;
                let mut name: String = (0..len)
                    .map(|_| (b'a' + rng.below(26) as u8) as char)
                    .collect();
                // One name in twenty is not ASCII.
                if rng.below(20) == 0 {
                    name.push('é');
                }
                let scores = (0..rng.below(9))
                    .map(|_| rng.below(100_000) as u32)
                    .collect();
                Record {
                    id: i as u32,
                    name,
                    scores,
                }
            })
            .collect()
    }
}

/// The libraries of one case, each a pass over its records.
pub type Passes<'a> = Vec<(&'static str, Box<dyn Fn() -> u64 + 'a>)>;

/// Where the cases go: to criterion, or one pass to be counted.
pub enum Runner<'c> {
    Criterion(&'c mut Criterion),
    Count {
        group: String,
        library: String,
        passes: usize,
    },
}

impl Runner<'_> {
    /// From the environment (see the module's comment).
    pub fn run(c: &mut Criterion) {
        let runner = match std::env::var("KESTROW_BENCH_COUNT") {
            Ok(setting) => {
                let mut parts = setting.rsplitn(3, ':');
                let passes = parts.next().and_then(|p| p.parse().ok());
                let library = parts.next();
                let group = parts.next();
                match (group, library, passes) {
                    (Some(group), Some(library), Some(passes)) => Runner::Count {
                        group: group.to_string(),
                        library: library.to_string(),
                        passes,
                    },
                    _ => panic!("KESTROW_BENCH_COUNT is group:library:passes, not {setting:?}"),
                }
            }
            Err(_) => Runner::Criterion(c),
        };
        let scales = match runner {
            Runner::Count { .. } => "cache".to_string(),
            Runner::Criterion(_) => {
                std::env::var("KESTROW_BENCH_SCALE").unwrap_or_else(|_| "cache,memory".to_string())
            }
        };
        let mut runner = runner;
        for scale in scales.split(',') {
            let scale = match scale {
                "cache" => Scale::Cache,
                "memory" => Scale::Memory,
                _ => panic!("KESTROW_BENCH_SCALE lists `cache` and `memory`, not {scale:?}"),
            };
            fixed_shapes(&mut runner, scale);
            if runner.wants("var") {
                var(&mut runner, scale);
            }
            if runner.wants("nested") {
                nested::nested(&mut runner, scale);
            }
            if runner.wants("search") {
                search::search(&mut runner, scale);
            }
        }
    }

    /// Whether the cases of `family` (`var` for `var/validate/1K`) are to be run: all of
    /// them, but only the counted one's when counting, whose setup then builds only its
    /// own data.
    fn wants(&self, family: &str) -> bool {
        match self {
            Runner::Count { group, .. } => group
                .strip_prefix(family)
                .is_some_and(|rest| rest.starts_with('/')),
            Runner::Criterion(_) => true,
        }
    }

    fn case(&mut self, name: &str, elements: usize, passes: Passes<'_>) {
        match self {
            Runner::Criterion(c) => rotating(c, name, elements, passes),
            Runner::Count {
                group,
                library,
                passes: times,
            } if group == name => {
                let (_, pass) = passes
                    .iter()
                    .find(|(l, _)| l == library)
                    .unwrap_or_else(|| panic!("{name} has no library {library}"));
                let mut check = 0u64;
                for _ in 0..*times {
                    check = check.wrapping_add(black_box(pass()));
                }
                black_box(check);
                println!("counted {name} {library} {elements} records {times} times");
            }
            Runner::Count { .. } => {}
        }
    }
}

#[derive(Copy, Clone, PartialEq)]
pub enum Scale {
    Cache,
    Memory,
}

impl Scale {
    fn name(self) -> &'static str {
        match self {
            Scale::Cache => "cache",
            Scale::Memory => "memory",
        }
    }

    /// Records of `size` bytes each of kestrow's at this scale.
    fn records(self, size: usize) -> usize {
        match self {
            Scale::Cache => 16_384,
            Scale::Memory => (64 << 20) / size,
        }
    }
}

/// Benchmarks each library of a case in turn, but runs all of them in every iteration,
/// in an order that rotates from one iteration to the next, and counts only the
/// measured one's time: on a busy machine, whatever slows one library down then slows
/// all of them alike, and their ratios hold.
fn rotating(c: &mut Criterion, case: &str, elements: usize, passes: Passes<'_>) {
    let mut g = c.benchmark_group(case);
    g.throughput(Throughput::Elements(elements as u64));
    g.sampling_mode(SamplingMode::Flat);
    for (me, (name, _)) in passes.iter().enumerate() {
        g.bench_function(*name, |b| {
            b.iter_custom(|iters| {
                let mut mine = Duration::ZERO;
                for i in 0..iters as usize {
                    for k in 0..passes.len() {
                        let which = (i + k) % passes.len();
                        let start = Instant::now();
                        black_box((passes[which].1)());
                        if which == me {
                            mine += start.elapsed();
                        }
                    }
                }
                mine
            })
        });
    }
    g.finish();
}

/// One fixed shape: kestrow's bytes, the peers' (aligned, one buffer for both when their
/// layouts agree), and a floor over kestrow's bytes when `floor` is set. Each library's
/// validation and read are checked against the others' before any timing.
macro_rules! fixed_shape {
    ($runner:expr, $scale:expr, $name:literal, $m:ident, $floor:expr, $make:expr, $to_peer:expr) => {
        if $runner.wants($name) {
            fixed_shape!(@run $runner, $scale, $name, $m, $floor, $make, $to_peer)
        }
    };
    (@run $runner:expr, $scale:expr, $name:literal, $m:ident, $floor:expr, $make:expr, $to_peer:expr) => {{
        use $m::{bm, k, zc};
        let n = $scale.records(core::mem::size_of::<<k::Value as kestrow::ule::AsULE>::ULE>());
        let mut rng = Rng(0xD1B5_4A32_D192_ED03);
        #[allow(clippy::redundant_closure_call)]
        let values: Vec<k::Value> = (0..n).map(|i| ($make)(&mut rng, i)).collect();
        let kestrow_bytes = k::bytes(&values);
        #[allow(clippy::redundant_closure_call)]
        let peers: Vec<zc::Value> = values.iter().map(|v| ($to_peer)(v)).collect();
        drop(values);
        let peer_len = core::mem::size_of_val(peers.as_slice());
        let peer_words = aligned(zerocopy::IntoBytes::as_bytes(peers.as_slice()));
        drop(peers);
        let peer_bytes = prefix(&peer_words, peer_len);
        // bytemuck reads the zerocopy type's bytes: the same layout.
        assert_eq!(
            core::mem::size_of::<bm::Value>(),
            core::mem::size_of::<zc::Value>()
        );
        // The extra callers of the second build, outside the timed code.
        black_box(k::other_callers(black_box(&kestrow_bytes)));

        let floor_words = aligned(&kestrow_bytes);
        let floor: bool = $floor;
        let mut validate: Passes<'_> = vec![
            (
                "kestrow",
                Box::new(|| k::validate(black_box(&kestrow_bytes)) as u64),
            ),
            (
                "zerocopy",
                Box::new(|| zc::validate(black_box(peer_bytes)) as u64),
            ),
            (
                "bytemuck",
                Box::new(|| bm::validate(black_box(peer_bytes)) as u64),
            ),
        ];
        for (library, pass) in &validate {
            assert_eq!(pass(), n as u64, "{} validate {library}", $name);
        }
        let k_slice = k::slice(&kestrow_bytes);
        let zc_slice = zc::slice(peer_bytes);
        let bm_slice = bm::slice(peer_bytes);
        let mut read: Passes<'_> = vec![
            ("kestrow", Box::new(|| k::read(black_box(k_slice)))),
            ("zerocopy", Box::new(|| zc::read(black_box(zc_slice)))),
            ("bytemuck", Box::new(|| bm::read(black_box(bm_slice)))),
        ];
        let expected = read[0].1();
        for (library, pass) in &read {
            assert_eq!(pass(), expected, "{} read {library}", $name);
        }
        if floor {
            validate.push(("floor", Box::new(|| sum_words(black_box(&floor_words)))));
            read.push(("floor", Box::new(|| sum_words(black_box(&floor_words)))));
        }
        let scale = $scale.name();
        $runner.case(&format!("{}/validate/{scale}", $name), n, validate);
        $runner.case(&format!("{}/read/{scale}", $name), n, read);
    }};
}

fn fixed_shapes(runner: &mut Runner<'_>, scale: Scale) {
    fixed_shape!(
        runner,
        scale,
        "rec9",
        rec9,
        false,
        |rng: &mut Rng, i: usize| rec9::k::Rec9 {
            id: i as u32,
            flag: rng.below(2) == 1,
            letter: rng.letter(),
            level: rec9::k::level(rng.below(5) as u8),
        },
        |v: &rec9::k::Rec9| rec9::zc::Rec9 {
            id: v.id,
            letter: v.letter,
            flag: v.flag,
            level: rec9::zc::level(v.level as u8),
            pad: [0; 2],
        }
    );
    fixed_shape!(
        runner,
        scale,
        "rec13",
        rec13,
        false,
        |rng: &mut Rng, i: usize| rec13::k::Rec13 {
            id: i as u32,
            flag: rng.below(2) == 1,
            letter: rng.letter(),
            level: rec13::k::level(rng.below(5) as u8),
            count: rng.next() as u32,
        },
        |v: &rec13::k::Rec13| rec13::zc::Rec13 {
            id: v.id,
            letter: v.letter,
            count: v.count,
            flag: v.flag,
            level: rec13::zc::level(v.level as u8),
            pad: [0; 2],
        }
    );
    fixed_shape!(
        runner,
        scale,
        "bools8",
        bools8,
        false,
        |rng: &mut Rng, _| {
            let bits = rng.next();
            let flag = |k: u32| bits >> k & 1 == 1;
            bools8::k::Bools8 {
                a: flag(0),
                b: flag(1),
                c: flag(2),
                d: flag(3),
                e: flag(4),
                f: flag(5),
                g: flag(6),
                h: flag(7),
            }
        },
        |v: &bools8::k::Bools8| bools8::zc::Bools8 {
            a: v.a,
            b: v.b,
            c: v.c,
            d: v.d,
            e: v.e,
            f: v.f,
            g: v.g,
            h: v.h,
        }
    );
    fixed_shape!(
        runner,
        scale,
        "ints24",
        ints24,
        false,
        |rng: &mut Rng, i: usize| ints24::k::Ints24 {
            value: rng.next(),
            id: i as u32,
            total: rng.next() as u32,
            count: rng.below(1000) as u16,
            kind: rng.below(7) as u16,
            delta: rng.next() as i32,
        },
        |v: &ints24::k::Ints24| ints24::zc::Ints24 {
            value: v.value.into(),
            id: v.id.into(),
            total: v.total.into(),
            count: v.count.into(),
            kind: v.kind.into(),
            delta: v.delta.into(),
        }
    );
    fixed_shape!(
        runner,
        scale,
        "chars",
        chars,
        true,
        |rng: &mut Rng, _| rng.letter(),
        |v: &char| *v
    );
    fixed_shape!(
        runner,
        scale,
        "bools",
        bools,
        true,
        |rng: &mut Rng, _| rng.below(2) == 1,
        |v: &bool| *v
    );
    fixed_shape!(
        runner,
        scale,
        "enums",
        enums,
        true,
        |rng: &mut Rng, _| enums::k::level(rng.below(5) as u8),
        |v: &enums::k::Level| enums::zc::level(*v as u8)
    );
}

fn var(runner: &mut Runner<'_>, scale: Scale) {
    let sizes: &[(usize, &str)] = match scale {
        Scale::Cache => &[(1_000, "1K"), (20_000, "20K")],
        Scale::Memory => &[(1_000_000, "1M")],
    };
    for &(n, size) in sizes {
        var_size(runner, n, size);
    }
}

fn var_size(runner: &mut Runner<'_>, n: usize, size: &str) {
    use var::{k, rk};
    let records = var::records(n);
    let k_records = k::records(&records);
    let rk_records: Vec<rk::Record> = records
        .iter()
        .map(|r| rk::Record {
            id: r.id,
            name: r.name.clone(),
            scores: r.scores.clone(),
        })
        .collect();
    let k_row = k::ListRow::from_elements(&k_records);
    let k_bytes = k_row.as_bytes();
    let rk_bytes = rkyv::to_bytes::<rkyv::rancor::Error>(&rk_records).unwrap();
    black_box(k::other_callers(black_box(k_bytes)));

    let sum_id: u64 = records.iter().map(|r| u64::from(r.id)).sum();
    let sum_scores: u64 = records
        .iter()
        .flat_map(|r| r.scores.iter().map(|s| u64::from(*s)))
        .sum();
    let k_list = <k::List as kestrow::ule::VarULE>::parse_bytes(k_bytes).unwrap();
    let rk_list = rkyv::access::<rk::Archived, rkyv::rancor::Error>(&rk_bytes).unwrap();
    assert_eq!(k::sum_id(k_list), sum_id);
    assert_eq!(rk::sum_id(rk_list), sum_id);
    assert_eq!(k::sum_scores(k_list), sum_scores);
    assert_eq!(rk::sum_scores(rk_list), sum_scores);
    let floor_words = aligned(k_bytes);

    let name = |case: &str| format!("var/{case}/{size}");
    runner.case(
        &name("validate"),
        n,
        vec![
            (
                "kestrow",
                Box::new(|| k::validate(black_box(k_bytes)) as u64),
            ),
            (
                "rkyv",
                Box::new(|| rk::validate(black_box(&rk_bytes)) as u64),
            ),
        ],
    );
    runner.case(
        &name("sum_id"),
        n,
        vec![
            ("kestrow", Box::new(|| k::sum_id(black_box(k_list)))),
            ("rkyv", Box::new(|| rk::sum_id(black_box(rk_list)))),
            ("floor", Box::new(|| sum_words(black_box(&floor_words)))),
            ("lines", Box::new(|| sum_lines(black_box(&floor_words)))),
        ],
    );
    runner.case(
        &name("sum_scores"),
        n,
        vec![
            ("kestrow", Box::new(|| k::sum_scores(black_box(k_list)))),
            ("rkyv", Box::new(|| rk::sum_scores(black_box(rk_list)))),
        ],
    );
    runner.case(
        &name("encode"),
        n,
        vec![
            (
                "kestrow",
                Box::new(|| k::encode(black_box(&k_records)) as u64),
            ),
            (
                "rkyv",
                Box::new(|| rk::encode(black_box(&rk_records)) as u64),
            ),
        ],
    );
}

/// The benchmark's criterion settings: flat sampling, so that a pass over 64 MiB is not
/// repeated hundreds of times per sample.
pub fn criterion() -> Criterion {
    Criterion::default()
        .sample_size(20)
        .warm_up_time(Duration::from_millis(300))
        .measurement_time(Duration::from_secs(1))
        .configure_from_args()
}
