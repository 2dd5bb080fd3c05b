//! The runtime against the crates one would use instead, on the same logical data.
//!
//! Every case runs over one million records, with the types kestrow's macros generate
//! (twice: against this runtime, "kestrow", and against the frozen copy of the runtime
//! before tuning, "kestrow-before") and with idiomatic types of each peer:
//!
//! - `plain/validate`: fixed records of integers only, so validation is a length check;
//! - `checked/validate`, `checked/read`: fixed records with a `bool`, a `char` and a
//!   five-variant `#[repr(u8)]` enum, validated, then every field read;
//! - `var/validate`, `var/sum_id`, `var/sum_scores`, `var/encode`: records of an id, a
//!   name and a list of `u32` scores, in a `VarKestSlice` with 32-bit indices (rkyv: an
//!   archived `Vec` of archived records, checked with bytecheck);
//! - `floor/sum_words`: the sum of the 64-bit words of the kestrow list's buffer, the
//!   memory bandwidth that bounds any pass over it.
//!
//! Each case but the length check and the floor runs its libraries side by side: every
//! iteration runs all of them in rotating order and each library's figure counts only its
//! own passes (see `rotating`), so a case takes as many times longer as it has libraries.
//!
//! Run with `cargo bench -p kestrow --bench runtime`; `scripts/bench-runtime-table.py`
//! turns criterion's estimates into the table of BENCHMARKS.md.

use criterion::{black_box, criterion_group, criterion_main, Criterion, Throughput};
use std::time::{Duration, Instant};

const RECORDS: usize = 1_000_000;

/// A small deterministic generator, so that every library gets the same records.
struct Rng(u64);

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
}

/// The logical records, as plain Rust values.
#[derive(Clone)]
struct Plain {
    id: u32,
    value: u64,
    count: u16,
    delta: i32,
}

#[derive(Clone)]
struct Checked {
    id: u32,
    flag: bool,
    letter: char,
    level: u8,
}

#[derive(Clone)]
struct Record {
    id: u32,
    name: String,
    scores: Vec<u32>,
}

fn plain_records() -> Vec<Plain> {
    let mut rng = Rng(0x9E37_79B9_7F4A_7C15);
    (0..RECORDS)
        .map(|i| Plain {
            id: i as u32,
            value: rng.next(),
            count: rng.below(1000) as u16,
            delta: rng.next() as i32,
        })
        .collect()
}

fn checked_records() -> Vec<Checked> {
    let mut rng = Rng(0xD1B5_4A32_D192_ED03);
    const LETTERS: [char; 8] = ['a', 'Z', '7', 'é', 'ß', 'λ', '中', '🦀'];
    (0..RECORDS)
        .map(|i| Checked {
            id: i as u32,
            flag: rng.below(2) == 1,
            letter: LETTERS[rng.below(8) as usize],
            level: rng.below(5) as u8,
        })
        .collect()
}

fn var_records() -> Vec<Record> {
    let mut rng = Rng(0x8CB9_2BA7_2F3D_8DD7);
    (0..RECORDS)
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

/// The same types for kestrow and for the runtime before tuning: each module names its
/// runtime `kestrow`, which is the name the generated code uses.
macro_rules! kestrow_types {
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

        #[kestrow_derive::make_ule(PlainULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Plain {
            pub id: u32,
            pub value: u64,
            pub count: u16,
            pub delta: i32,
        }

        #[kestrow_derive::make_ule(CheckedULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Checked {
            pub id: u32,
            pub flag: bool,
            pub letter: char,
            pub level: Level,
        }

        #[kestrow_derive::make_varule(RecordULE)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Record<'a> {
            pub id: u32,
            pub name: Cow<'a, str>,
            pub scores: KestRow<'a, u32>,
        }

        pub type List = kestrow::VarKestSlice<RecordULE, kestrow::vecs::Index32>;
        pub type ListRow<'a> = kestrow::VarKestRow<'a, RecordULE, kestrow::vecs::Index32>;

        pub fn level(n: u8) -> Level {
            [
                Level::Trace,
                Level::Debug,
                Level::Info,
                Level::Warn,
                Level::Error,
            ][n as usize]
        }

        pub fn plain_bytes(records: &[super::Plain]) -> Vec<u8> {
            let unaligned: Vec<PlainULE> = records
                .iter()
                .map(|r| {
                    kestrow::ule::AsULE::to_unaligned(Plain {
                        id: r.id,
                        value: r.value,
                        count: r.count,
                        delta: r.delta,
                    })
                })
                .collect();
            <PlainULE as kestrow::ule::ULE>::slice_as_bytes(&unaligned).to_vec()
        }

        pub fn checked_bytes(records: &[super::Checked]) -> Vec<u8> {
            let unaligned: Vec<CheckedULE> = records
                .iter()
                .map(|r| {
                    kestrow::ule::AsULE::to_unaligned(Checked {
                        id: r.id,
                        flag: r.flag,
                        letter: r.letter,
                        level: level(r.level),
                    })
                })
                .collect();
            <CheckedULE as kestrow::ule::ULE>::slice_as_bytes(&unaligned).to_vec()
        }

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

        pub fn validate_plain(bytes: &[u8]) -> usize {
            <PlainULE as kestrow::ule::ULE>::parse_bytes_to_slice(bytes)
                .unwrap()
                .len()
        }

        pub fn validate_checked(bytes: &[u8]) -> usize {
            <CheckedULE as kestrow::ule::ULE>::parse_bytes_to_slice(bytes)
                .unwrap()
                .len()
        }

        pub fn read_checked(slice: &[CheckedULE]) -> u64 {
            kestrow::KestSlice::<Checked>::from_ule_slice(slice)
                .iter()
                .map(|r| u64::from(r.id) + u64::from(r.flag) + u64::from(r.letter) + r.level as u64)
                .sum()
        }

        pub fn validate_list(bytes: &[u8]) -> usize {
            <List as kestrow::ule::VarULE>::parse_bytes(bytes)
                .unwrap()
                .len()
        }

        pub fn sum_id(list: &List) -> u64 {
            list.iter().map(|r| u64::from(r.id.get())).sum()
        }

        pub fn sum_scores(list: &List) -> u64 {
            list.iter()
                .map(|r| r.scores().iter().map(u64::from).sum::<u64>())
                .sum()
        }

        pub fn encode(records: &[Record<'_>]) -> usize {
            ListRow::from_elements(records).as_bytes().len()
        }
    };
}

mod after {
    // The enum companion's range check is written as two comparisons.
    #![allow(dead_code, clippy::manual_range_contains)]
    use kestrow::KestRow;
    use std::borrow::Cow;
    kestrow_types!();
}

mod before {
    #![allow(dead_code, clippy::manual_range_contains)]
    use kestrow_baseline as kestrow;
    use kestrow_baseline::KestRow;
    use std::borrow::Cow;
    kestrow_types!();
}

mod zc {
    use zerocopy::little_endian::{I32, U16, U32, U64};
    use zerocopy::{FromBytes, Immutable, IntoBytes, KnownLayout, TryFromBytes, Unaligned};

    #[derive(FromBytes, IntoBytes, KnownLayout, Immutable, Unaligned)]
    #[repr(C)]
    pub struct Plain {
        pub id: U32,
        pub value: U64,
        pub count: U16,
        pub delta: I32,
    }

    #[derive(TryFromBytes, IntoBytes, KnownLayout, Immutable, Clone, Copy)]
    #[repr(u8)]
    pub enum Level {
        Trace = 0,
        Debug = 1,
        Info = 2,
        Warn = 3,
        Error = 4,
    }

    #[derive(TryFromBytes, IntoBytes, KnownLayout, Immutable, Clone, Copy)]
    #[repr(C)]
    pub struct Checked {
        pub id: u32,
        pub letter: char,
        pub flag: bool,
        pub level: Level,
        pub pad: [u8; 2],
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

    pub fn validate_plain(bytes: &[u8]) -> usize {
        <[Plain]>::ref_from_bytes(bytes).unwrap().len()
    }

    pub fn validate_checked(bytes: &[u8]) -> usize {
        <[Checked]>::try_ref_from_bytes(bytes).unwrap().len()
    }

    pub fn read_checked(slice: &[Checked]) -> u64 {
        slice
            .iter()
            .map(|r| u64::from(r.id) + u64::from(r.flag) + u64::from(r.letter) + r.level as u64)
            .sum()
    }
}

mod bm {
    use bytemuck::{CheckedBitPattern, NoUninit, Pod, Zeroable};

    #[derive(Pod, Zeroable, Clone, Copy)]
    #[repr(C, packed)]
    pub struct Plain {
        pub id: u32,
        pub value: u64,
        pub count: u16,
        pub delta: i32,
    }

    // Its values come from the zerocopy type's bytes, the same layout.
    #[allow(dead_code)]
    #[derive(CheckedBitPattern, NoUninit, Clone, Copy)]
    #[repr(u8)]
    pub enum Level {
        Trace = 0,
        Debug = 1,
        Info = 2,
        Warn = 3,
        Error = 4,
    }

    #[derive(CheckedBitPattern, NoUninit, Clone, Copy)]
    #[repr(C)]
    pub struct Checked {
        pub id: u32,
        pub letter: char,
        pub flag: bool,
        pub level: Level,
        pub pad: [u8; 2],
    }

    pub fn validate_plain(bytes: &[u8]) -> usize {
        bytemuck::try_cast_slice::<u8, Plain>(bytes).unwrap().len()
    }

    pub fn validate_checked(bytes: &[u8]) -> usize {
        bytemuck::checked::try_cast_slice::<u8, Checked>(bytes)
            .unwrap()
            .len()
    }

    pub fn read_checked(slice: &[Checked]) -> u64 {
        slice
            .iter()
            .map(|r| u64::from(r.id) + u64::from(r.flag) + u64::from(r.letter) + r.level as u64)
            .sum()
    }
}

mod rk {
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

    pub fn validate(bytes: &[u8]) -> usize {
        rkyv::access::<Archived, Error>(bytes).unwrap().len()
    }

    pub fn sum_id(list: &Archived) -> u64 {
        list.iter().map(|r| u64::from(r.id.to_native())).sum()
    }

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

    pub fn encode(records: &Vec<Record>) -> usize {
        rkyv::to_bytes::<Error>(records).unwrap().len()
    }
}

/// Bytes with the alignment of `u64`, for the peers whose types are aligned.
fn aligned(bytes: &[u8]) -> Vec<u64> {
    let mut words = vec![0u64; bytes.len().div_ceil(8)];
    bytemuck::cast_slice_mut::<u64, u8>(&mut words)[..bytes.len()].copy_from_slice(bytes);
    words
}

/// The libraries of one case, each a pass over the million records.
type Passes<'a> = Vec<(&'static str, Box<dyn Fn() -> u64 + 'a>)>;

/// Benchmarks each library of a case in turn, but runs all of them in every iteration,
/// in an order that rotates from one iteration to the next, and counts only the
/// measured one's time: on a busy machine, whatever slows one library down then slows
/// all of them alike, and their ratios hold.
fn rotating(c: &mut Criterion, case: &str, throughput: Throughput, passes: Passes<'_>) {
    let mut g = c.benchmark_group(case);
    g.throughput(throughput);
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

fn plain(c: &mut Criterion) {
    let records = plain_records();
    let kestrow_bytes = after::plain_bytes(&records);
    assert_eq!(kestrow_bytes, before::plain_bytes(&records));
    let zc_records: Vec<zc::Plain> = records
        .iter()
        .map(|r| zc::Plain {
            id: r.id.into(),
            value: r.value.into(),
            count: r.count.into(),
            delta: r.delta.into(),
        })
        .collect();
    let zc_bytes = zerocopy::IntoBytes::as_bytes(zc_records.as_slice()).to_vec();
    let bm_records: Vec<bm::Plain> = records
        .iter()
        .map(|r| bm::Plain {
            id: r.id,
            value: r.value,
            count: r.count,
            delta: r.delta,
        })
        .collect();
    let bm_bytes = bytemuck::cast_slice::<bm::Plain, u8>(&bm_records).to_vec();
    assert_eq!(kestrow_bytes, zc_bytes);
    assert_eq!(kestrow_bytes, bm_bytes);

    let mut g = c.benchmark_group("plain/validate");
    g.throughput(Throughput::Elements(RECORDS as u64));
    g.bench_function("kestrow", |b| {
        b.iter(|| after::validate_plain(black_box(&kestrow_bytes)))
    });
    g.bench_function("kestrow-before", |b| {
        b.iter(|| before::validate_plain(black_box(&kestrow_bytes)))
    });
    g.bench_function("zerocopy", |b| {
        b.iter(|| zc::validate_plain(black_box(&zc_bytes)))
    });
    g.bench_function("bytemuck", |b| {
        b.iter(|| bm::validate_plain(black_box(&bm_bytes)))
    });
    g.finish();
}

/// Built with `RUSTFLAGS='--cfg kestrow_bench_callers'`, the crate also validates slices
/// of `bool`, `char` and the enum whose length is known only at run time, outside the
/// timed code, as a user's crate may: the primitive validators then have a caller that
/// passes no constant length, which changes the compiler's inlining decisions for every
/// caller in the codegen unit.
#[cfg(kestrow_bench_callers)]
fn other_callers() {
    use kestrow::ule::ULE;
    let n = black_box(7);
    let bytes = vec![0u8; 3 * n];
    let letters = black_box(&bytes[..3 * n]);
    let flags = black_box(&bytes[..n]);
    black_box(kestrow::ule::CharULE::validate_bytes(letters).is_ok());
    black_box(bool::validate_bytes(flags).is_ok());
    black_box(after::LevelULE::validate_bytes(flags).is_ok());
    black_box(
        <kestrow_baseline::ule::CharULE as kestrow_baseline::ule::ULE>::validate_bytes(letters)
            .is_ok(),
    );
    black_box(<bool as kestrow_baseline::ule::ULE>::validate_bytes(flags).is_ok());
    black_box(<before::LevelULE as kestrow_baseline::ule::ULE>::validate_bytes(flags).is_ok());
}

fn checked(c: &mut Criterion) {
    #[cfg(kestrow_bench_callers)]
    other_callers();
    let records = checked_records();
    let kestrow_bytes = after::checked_bytes(&records);
    assert_eq!(kestrow_bytes, before::checked_bytes(&records));
    let zc_records: Vec<zc::Checked> = records
        .iter()
        .map(|r| zc::Checked {
            id: r.id,
            letter: r.letter,
            flag: r.flag,
            level: zc::level(r.level),
            pad: [0; 2],
        })
        .collect();
    let zc_words = aligned(zerocopy::IntoBytes::as_bytes(zc_records.as_slice()));
    let peer_len = zc_records.len() * core::mem::size_of::<zc::Checked>();
    let peer_bytes = &bytemuck::cast_slice::<u64, u8>(&zc_words)[..peer_len];
    // The bytemuck type has the same layout and values.
    assert_eq!(
        core::mem::size_of::<bm::Checked>(),
        core::mem::size_of::<zc::Checked>()
    );

    let expected: u64 = records
        .iter()
        .map(|r| u64::from(r.id) + u64::from(r.flag) + u64::from(r.letter) + u64::from(r.level))
        .sum();

    rotating(
        c,
        "checked/validate",
        Throughput::Elements(RECORDS as u64),
        vec![
            (
                "kestrow",
                Box::new(|| after::validate_checked(black_box(&kestrow_bytes)) as u64),
            ),
            (
                "kestrow-before",
                Box::new(|| before::validate_checked(black_box(&kestrow_bytes)) as u64),
            ),
            (
                "zerocopy",
                Box::new(|| zc::validate_checked(black_box(peer_bytes)) as u64),
            ),
            (
                "bytemuck",
                Box::new(|| bm::validate_checked(black_box(peer_bytes)) as u64),
            ),
        ],
    );

    let after_slice =
        <after::CheckedULE as kestrow::ule::ULE>::parse_bytes_to_slice(&kestrow_bytes).unwrap();
    let before_slice =
        <before::CheckedULE as kestrow_baseline::ule::ULE>::parse_bytes_to_slice(&kestrow_bytes)
            .unwrap();
    let zc_slice =
        <[zc::Checked] as zerocopy::TryFromBytes>::try_ref_from_bytes(peer_bytes).unwrap();
    let bm_slice = bytemuck::checked::try_cast_slice::<u8, bm::Checked>(peer_bytes).unwrap();
    assert_eq!(after::read_checked(after_slice), expected);
    assert_eq!(before::read_checked(before_slice), expected);
    assert_eq!(zc::read_checked(zc_slice), expected);
    assert_eq!(bm::read_checked(bm_slice), expected);

    rotating(
        c,
        "checked/read",
        Throughput::Elements(RECORDS as u64),
        vec![
            (
                "kestrow",
                Box::new(|| after::read_checked(black_box(after_slice)) as u64),
            ),
            (
                "kestrow-before",
                Box::new(|| before::read_checked(black_box(before_slice)) as u64),
            ),
            (
                "zerocopy",
                Box::new(|| zc::read_checked(black_box(zc_slice)) as u64),
            ),
            (
                "bytemuck",
                Box::new(|| bm::read_checked(black_box(bm_slice)) as u64),
            ),
        ],
    );
}

fn var(c: &mut Criterion) {
    let records = var_records();
    let after_records = after::records(&records);
    let before_records = before::records(&records);
    let rk_records: Vec<rk::Record> = records
        .iter()
        .map(|r| rk::Record {
            id: r.id,
            name: r.name.clone(),
            scores: r.scores.clone(),
        })
        .collect();

    let kestrow_row = after::ListRow::from_elements(&after_records);
    let kestrow_bytes = kestrow_row.as_bytes();
    assert_eq!(
        kestrow_bytes,
        before::ListRow::from_elements(&before_records).as_bytes()
    );
    let rk_bytes = rkyv::to_bytes::<rkyv::rancor::Error>(&rk_records).unwrap();

    let sum_id: u64 = records.iter().map(|r| u64::from(r.id)).sum();
    let sum_scores: u64 = records
        .iter()
        .flat_map(|r| r.scores.iter().map(|s| u64::from(*s)))
        .sum();
    let after_list = <after::List as kestrow::ule::VarULE>::parse_bytes(kestrow_bytes).unwrap();
    let before_list =
        <before::List as kestrow_baseline::ule::VarULE>::parse_bytes(kestrow_bytes).unwrap();
    let rk_list = rkyv::access::<rk::Archived, rkyv::rancor::Error>(&rk_bytes).unwrap();
    for (got, name) in [
        (after::sum_id(after_list), "kestrow"),
        (before::sum_id(before_list), "kestrow-before"),
        (rk::sum_id(rk_list), "rkyv"),
    ] {
        assert_eq!(got, sum_id, "{name}");
    }
    for (got, name) in [
        (after::sum_scores(after_list), "kestrow"),
        (before::sum_scores(before_list), "kestrow-before"),
        (rk::sum_scores(rk_list), "rkyv"),
    ] {
        assert_eq!(got, sum_scores, "{name}");
    }

    rotating(
        c,
        "var/validate",
        Throughput::Elements(RECORDS as u64),
        vec![
            (
                "kestrow",
                Box::new(|| after::validate_list(black_box(kestrow_bytes)) as u64),
            ),
            (
                "kestrow-before",
                Box::new(|| before::validate_list(black_box(kestrow_bytes)) as u64),
            ),
            (
                "rkyv",
                Box::new(|| rk::validate(black_box(&rk_bytes)) as u64),
            ),
        ],
    );

    rotating(
        c,
        "var/sum_id",
        Throughput::Elements(RECORDS as u64),
        vec![
            (
                "kestrow",
                Box::new(|| after::sum_id(black_box(after_list)) as u64),
            ),
            (
                "kestrow-before",
                Box::new(|| before::sum_id(black_box(before_list)) as u64),
            ),
            ("rkyv", Box::new(|| rk::sum_id(black_box(rk_list)) as u64)),
        ],
    );

    rotating(
        c,
        "var/sum_scores",
        Throughput::Elements(RECORDS as u64),
        vec![
            (
                "kestrow",
                Box::new(|| after::sum_scores(black_box(after_list)) as u64),
            ),
            (
                "kestrow-before",
                Box::new(|| before::sum_scores(black_box(before_list)) as u64),
            ),
            (
                "rkyv",
                Box::new(|| rk::sum_scores(black_box(rk_list)) as u64),
            ),
        ],
    );

    rotating(
        c,
        "var/encode",
        Throughput::Elements(RECORDS as u64),
        vec![
            (
                "kestrow",
                Box::new(|| after::encode(black_box(&after_records)) as u64),
            ),
            (
                "kestrow-before",
                Box::new(|| before::encode(black_box(&before_records)) as u64),
            ),
            (
                "rkyv",
                Box::new(|| rk::encode(black_box(&rk_records)) as u64),
            ),
        ],
    );

    let words = aligned(kestrow_bytes);
    let mut g = c.benchmark_group("floor/sum_words");
    g.throughput(Throughput::Bytes((words.len() * 8) as u64));
    g.bench_function("memory", |b| {
        b.iter(|| {
            black_box(&words)
                .iter()
                .fold(0u64, |acc, w| acc.wrapping_add(*w))
        })
    });
    g.finish();
}

fn criterion() -> Criterion {
    Criterion::default()
        .sample_size(20)
        .warm_up_time(Duration::from_millis(500))
        .measurement_time(Duration::from_secs(2))
}

criterion_group! {
    name = benches;
    config = criterion();
    targets = plain, checked, var
}
criterion_main!(benches);
