//! What the lists' index format costs: the same elements behind `Index16` (two bytes
//! per element) and `Index32` (four, the default), side by side.
//!
//! Two kinds of element:
//!
//! - `record`: a `make_varule` record of about 37 bytes (an id, an enum, a name and a
//!   list of two or three `make_ule` points), the shape of a typical user's data;
//! - `name`: a string of 4 to 16 bytes, where the index is the largest share.
//!
//! Each in two settings (a 16-bit list holds 64 KiB, so larger data is many lists in
//! either format):
//!
//! - `hot`: eight lists of 4 KiB, passed over again and again, in the cache. They sit in
//!   one buffer, each starting 8 bytes further past a cache line than the one before:
//!   where a list's bytes fall on cache lines moves its validation time by up to a
//!   quarter, in either format, and a pass over the eight meets every placement;
//! - `cold`: 96 MiB of lists of 32 KiB, three times the last level of the cache, each
//!   pass over all of them.
//!
//! Three passes: `validate` (`parse_bytes` of every list), `get` (every element by
//! position: the count and two starts each) and `iter` (every element in order). Each
//! reads one field per element so that nothing is left unread. Every iteration runs both
//! formats, in an order that alternates, and each counts only its own passes (as in
//! `runtime.rs`), so that a busy machine slows both alike.
//!
//! Run with `cargo bench -p kestrow --bench index_formats`; the bytes per element are
//! printed first.

use criterion::{black_box, criterion_group, criterion_main, Criterion, Throughput};
use kestrow::ule::VarULE;
use kestrow::vecs::{Index16, Index32, VarKestFormat};
use kestrow::{KestRow, VarKestRow, VarKestSlice};
use std::borrow::Cow;
use std::time::{Duration, Instant};

#[kestrow_derive::make_ule(PointULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Point {
    pub x: i32,
    pub y: i32,
}

#[kestrow_derive::make_ule(KindULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Kind {
    Stop = 0,
    Depot = 1,
    Junction = 2,
}

#[kestrow_derive::make_varule(RecordULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Record<'a> {
    pub id: u32,
    pub kind: Kind,
    pub name: Cow<'a, str>,
    pub path: KestRow<'a, Point>,
}

/// Bytes of element data per list: half of what a 16-bit list may hold.
const LIST_BYTES: usize = 32 * 1024;
/// Bytes of element data per list and in all, in the cache.
const HOT_LIST_BYTES: usize = 4 * 1024;
const HOT_BYTES: usize = 8 * HOT_LIST_BYTES;
/// The cold data set: three times the last level of the cache of the machine measured.
const COLD_BYTES: usize = 96 * 1024 * 1024;

/// A small deterministic generator, so that both formats get the same elements.
struct Rng(u64);

impl Rng {
    fn below(&mut self, n: u64) -> u64 {
        // xorshift64*
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D) % n
    }

    fn name(&mut self) -> String {
        let len = 4 + self.below(13) as usize;
        (0..len)
            .map(|_| (b'a' + self.below(26) as u8) as char)
            .collect()
    }
}

fn records(rng: &mut Rng, bytes: usize) -> Vec<Record<'static>> {
    let mut total = 0;
    let mut out = Vec::new();
    while total < bytes {
        let name = rng.name();
        let path: Vec<Point> = (0..2 + rng.below(2))
            .map(|_| Point {
                x: rng.below(1 << 20) as i32,
                y: -(rng.below(1 << 20) as i32),
            })
            .collect();
        // The fixed fields, the field index, then the name and the points.
        total += 4 + 1 + 2 + name.len() + 8 * path.len();
        out.push(Record {
            id: out.len() as u32,
            kind: [Kind::Stop, Kind::Depot, Kind::Junction][rng.below(3) as usize],
            name: Cow::Owned(name),
            path: KestRow::from(path),
        });
    }
    out
}

fn names(rng: &mut Rng, bytes: usize) -> Vec<String> {
    let mut total = 0;
    let mut out = Vec::new();
    while total < bytes {
        let name = rng.name();
        total += name.len();
        out.push(name);
    }
    out
}

/// The elements of one kind in both formats: lists of `list_bytes` each, to `total`
/// bytes of element data.
struct Lists {
    narrow: Vec<Vec<u8>>,
    wide: Vec<Vec<u8>>,
    elements: usize,
}

fn lists<T, E>(
    list_bytes: usize,
    total: usize,
    mut make: impl FnMut(&mut Rng, usize) -> Vec<E>,
) -> Lists
where
    T: VarULE + ?Sized,
    E: kestrow::ule::EncodeAsVarULE<T>,
{
    let mut rng = Rng(0x9E37_79B9_7F4A_7C15);
    let (mut narrow, mut wide, mut elements) = (Vec::new(), Vec::new(), 0);
    for _ in 0..total.div_ceil(list_bytes) {
        let list = make(&mut rng, list_bytes);
        elements += list.len();
        let encode16 = VarKestRow::<T, Index16>::try_from_elements(&list);
        narrow.push(encode16.expect("a list under 64 KiB").as_bytes().to_vec());
        wide.push(
            VarKestRow::<T, Index32>::from_elements(&list)
                .as_bytes()
                .to_vec(),
        );
    }
    Lists {
        narrow,
        wide,
        elements,
    }
}

/// `lists` copied into one buffer, list `k` starting `8 * k` bytes past a cache line
/// (modulo 64), and where each is in it.
fn placed(lists: &[Vec<u8>]) -> (Vec<u8>, Vec<std::ops::Range<usize>>) {
    let mut buffer: Vec<u8> = Vec::with_capacity(total_len(lists) + 64 * lists.len());
    let base = buffer.as_ptr() as usize;
    let mut ranges = Vec::new();
    for (k, list) in lists.iter().enumerate() {
        let at = buffer.len();
        let pad = (8 * k + 64 - (base + at) % 64) % 64;
        buffer.resize(at + pad, 0);
        ranges.push(buffer.len()..buffer.len() + list.len());
        buffer.extend_from_slice(list);
    }
    // Within its capacity: the buffer never moved.
    assert_eq!(buffer.as_ptr() as usize, base);
    (buffer, ranges)
}

fn in_buffer((buffer, ranges): &(Vec<u8>, Vec<std::ops::Range<usize>>)) -> Vec<&[u8]> {
    ranges.iter().map(|r| &buffer[r.clone()]).collect()
}

fn slices(lists: &[Vec<u8>]) -> Vec<&[u8]> {
    lists.iter().map(Vec::as_slice).collect()
}

fn total_len(lists: &[Vec<u8>]) -> usize {
    lists.iter().map(Vec::len).sum()
}

/// One pass over every list: a number that depends on every element read.
type Pass<'a> = Box<dyn Fn() -> u64 + 'a>;

/// The three passes over lists of `T` in format `F`; `read` takes the one field read.
fn passes<'a, T, F>(lists: &'a [&'a [u8]], read: fn(&T) -> u64) -> [(&'static str, Pass<'a>); 3]
where
    T: VarULE + ?Sized + 'a,
    F: VarKestFormat,
{
    // Parsed once for the reading passes, which measure reading alone.
    let parsed: Vec<&VarKestSlice<T, F>> = lists
        .iter()
        .map(|bytes| VarKestSlice::<T, F>::parse_bytes(bytes).unwrap())
        .collect();
    let parsed = std::rc::Rc::new(parsed);
    let by_position = parsed.clone();
    [
        (
            "validate",
            Box::new(move || {
                lists.iter().fold(0, |acc, bytes| {
                    let list = VarKestSlice::<T, F>::parse_bytes(black_box(bytes)).unwrap();
                    acc + list.len() as u64
                })
            }),
        ),
        (
            "get",
            Box::new(move || {
                by_position.iter().fold(0, |acc, list| {
                    (0..list.len()).fold(acc, |acc, i| match list.get(i) {
                        Some(e) => acc.wrapping_add(read(e)),
                        None => acc,
                    })
                })
            }),
        ),
        (
            "iter",
            Box::new(move || {
                parsed.iter().fold(0, |acc, list| {
                    list.iter().fold(acc, |acc, e| acc.wrapping_add(read(e)))
                })
            }),
        ),
    ]
}

/// Benchmarks both formats of one case side by side: every iteration runs both, in an
/// order that alternates from one iteration to the next, and each counts only its own.
fn side_by_side(c: &mut Criterion, group: &str, elements: usize, pair: [(&str, Pass<'_>); 2]) {
    let mut g = c.benchmark_group(group);
    g.throughput(Throughput::Elements(elements as u64));
    for me in 0..2 {
        g.bench_function(pair[me].0, |b| {
            b.iter_custom(|iters| {
                let mut mine = Duration::ZERO;
                for i in 0..iters as usize {
                    for k in 0..2 {
                        let which = (i + k) % 2;
                        let start = Instant::now();
                        black_box((pair[which].1)());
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

fn kind<T: VarULE + ?Sized>(
    c: &mut Criterion,
    name: &str,
    [hot, cold]: [&Lists; 2],
    read: fn(&T) -> u64,
) {
    let (hot_narrow, hot_wide) = (placed(&hot.narrow), placed(&hot.wide));
    let (hot_narrow, hot_wide) = (in_buffer(&hot_narrow), in_buffer(&hot_wide));
    let (cold_narrow, cold_wide) = (slices(&cold.narrow), slices(&cold.wide));
    for (setting, narrow, wide, elements) in [
        ("hot", &hot_narrow, &hot_wide, hot.elements),
        ("cold", &cold_narrow, &cold_wide, cold.elements),
    ] {
        let narrow = passes::<T, Index16>(narrow, read);
        let wide = passes::<T, Index32>(wide, read);
        for ((pass, narrow), (_, wide)) in narrow.into_iter().zip(wide) {
            side_by_side(
                c,
                &format!("index/{name}/{setting}/{pass}"),
                elements,
                [("Index16", narrow), ("Index32", wide)],
            );
        }
    }
}

fn index_formats(c: &mut Criterion) {
    let cold_records = lists::<RecordULE, _>(LIST_BYTES, COLD_BYTES, records);
    let cold_names = lists::<str, _>(LIST_BYTES, COLD_BYTES, names);
    for (name, lists) in [("record", &cold_records), ("name", &cold_names)] {
        let (narrow, wide) = (total_len(&lists.narrow), total_len(&lists.wide));
        let per = |bytes: usize| bytes as f64 / lists.elements as f64;
        println!(
            "index/{name}: {} elements; bytes per element: Index16 {:.2}, Index32 {:.2} (+{:.1}%)",
            lists.elements,
            per(narrow),
            per(wide),
            100.0 * (wide as f64 / narrow as f64 - 1.0)
        );
    }
    let hot_records = lists::<RecordULE, _>(HOT_LIST_BYTES, HOT_BYTES, records);
    let hot_names = lists::<str, _>(HOT_LIST_BYTES, HOT_BYTES, names);
    kind::<RecordULE>(c, "record", [&hot_records, &cold_records], |r| {
        u64::from(r.id.get())
    });
    kind::<str>(c, "name", [&hot_names, &cold_names], |s| s.len() as u64);
}

fn criterion() -> Criterion {
    Criterion::default()
        .sample_size(30)
        .warm_up_time(Duration::from_millis(300))
        .measurement_time(Duration::from_secs(3))
}

criterion_group! {
    name = benches;
    config = criterion();
    targets = index_formats
}
criterion_main!(benches);
