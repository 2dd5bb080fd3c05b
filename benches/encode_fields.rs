//! Encoding a million records into one list, through the encoder `make_varule`
//! writes (each method reads each variable-size field once) and through the encoder
//! it wrote before, which read every variable-size field again for the write and,
//! in builds with debug assertions, asked for the whole length once more. The
//! earlier encoder is kept here as it was expanded, over the same companion, so that
//! both run side by side on the same records.
//!
//! - `encode/record`: `{id: u32, name: Cow<str> of 4-16 letters, scores: KestRow<u32>
//!   of 0-8}`, a tail of two fields behind an index;
//! - `encode/named`: `{id: u32, name: Cow<str>}`, a tail of one field.
//!
//! Each iteration runs both encoders in an order that alternates from one iteration
//! to the next and counts only the measured one's time; before criterion's figures,
//! each case prints the median ratio of the two times over 41 pairs of runs. `cargo bench --bench
//! encode_fields` measures release builds; `cargo bench --profile dev --bench
//! encode_fields` the debug builds users run their tests in. `KESTROW_BENCH_RECORDS`
//! sets the number of records (default 1,000,000: some 40 MB of records and 30 MB of
//! list, past the caches).

use criterion::{black_box, criterion_group, criterion_main, Criterion, Throughput};
use kestrow::vecs::Index32;
use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;
use std::time::{Duration, Instant};

mod generated {
    use kestrow::KestRow;
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Record<'a> {
        pub id: u32,
        pub name: Cow<'a, str>,
        pub scores: KestRow<'a, u32>,
    }

    #[kestrow_derive::make_varule(NamedULE)]
    #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Named<'a> {
        pub id: u32,
        pub name: Cow<'a, str>,
    }
}

/// The encoders as `make_varule` wrote them before, over the same companions.
mod previous {
    use super::generated::{Named, NamedULE, Record, RecordULE};

    pub struct PreviousRecord<'a>(pub Record<'a>);
    pub struct PreviousNamed<'a>(pub Named<'a>);

    unsafe impl<'a> kestrow::ule::EncodeAsVarULE<RecordULE> for PreviousRecord<'a> {
        fn encode_var_ule_as_slices<R>(
            &self,
            _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R,
        ) -> R {
            ::core::unreachable!("other two methods implemented")
        }
        fn encode_var_ule_len(&self) -> ::core::primitive::usize {
            ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>()
                + kestrow::ule::MultiFieldsULE::<2usize, kestrow::vecs::Index16>::compute_encoded_len_for([
                    <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_len(&*self.0.name),
                    <kestrow::KestSlice<u32> as kestrow::ule::EncodeAsVarULE<kestrow::KestSlice<u32>>>::encode_var_ule_len(&*self.0.scores),
                ])
        }
        fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
            ::core::debug_assert_eq!(
                <Self as kestrow::ule::EncodeAsVarULE<RecordULE>>::encode_var_ule_len(self),
                dst.len()
            );
            const __KESTROW_ZERO: ::core::primitive::usize = 0;
            const __KESTROW_SIZE_0: ::core::primitive::usize =
                ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>();
            const __KESTROW_OFFSET_0: ::core::primitive::usize = __KESTROW_ZERO + __KESTROW_SIZE_0;
            let out = &mut dst[__KESTROW_ZERO..__KESTROW_ZERO + __KESTROW_SIZE_0];
            let unaligned = kestrow::ule::AsULE::to_unaligned(self.0.id);
            let unaligned_slice = &[unaligned];
            let src = <<u32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::slice_as_bytes(
                unaligned_slice,
            );
            out.copy_from_slice(src);
            let out = &mut dst[__KESTROW_OFFSET_0..];
            let lengths = [
                <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_len(&*self.0.name),
                <kestrow::KestSlice<u32> as kestrow::ule::EncodeAsVarULE<
                    kestrow::KestSlice<u32>,
                >>::encode_var_ule_len(&*self.0.scores),
            ];
            let multi = kestrow::ule::MultiFieldsULE::<2usize, kestrow::vecs::Index16>::new_from_lengths_partially_initialized(lengths, out);
            unsafe {
                multi.set_field_at::<str, str>(0usize, &*self.0.name);
                multi.set_field_at::<kestrow::KestSlice<u32>, kestrow::KestSlice<u32>>(
                    1usize,
                    &*self.0.scores,
                );
            }
        }
    }

    unsafe impl<'a> kestrow::ule::EncodeAsVarULE<NamedULE> for PreviousNamed<'a> {
        fn encode_var_ule_as_slices<R>(
            &self,
            _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R,
        ) -> R {
            ::core::unreachable!("other two methods implemented")
        }
        fn encode_var_ule_len(&self) -> ::core::primitive::usize {
            ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>()
                + <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_len(&*self.0.name)
        }
        fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
            ::core::debug_assert_eq!(
                <Self as kestrow::ule::EncodeAsVarULE<NamedULE>>::encode_var_ule_len(self),
                dst.len()
            );
            const __KESTROW_ZERO: ::core::primitive::usize = 0;
            const __KESTROW_SIZE_0: ::core::primitive::usize =
                ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>();
            const __KESTROW_OFFSET_0: ::core::primitive::usize = __KESTROW_ZERO + __KESTROW_SIZE_0;
            let out = &mut dst[__KESTROW_ZERO..__KESTROW_ZERO + __KESTROW_SIZE_0];
            let unaligned = kestrow::ule::AsULE::to_unaligned(self.0.id);
            let unaligned_slice = &[unaligned];
            let src = <<u32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::slice_as_bytes(
                unaligned_slice,
            );
            out.copy_from_slice(src);
            let out = &mut dst[__KESTROW_OFFSET_0..];
            <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_write(&*self.0.name, out)
        }
    }
}

use generated::{Named, NamedULE, Record, RecordULE};
use previous::{PreviousNamed, PreviousRecord};

/// xorshift64*, so that both encoders get the same records.
struct Rng(u64);

impl Rng {
    fn below(&mut self, n: u64) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D) % n
    }
}

fn records() -> Vec<Record<'static>> {
    let count = std::env::var("KESTROW_BENCH_RECORDS")
        .ok()
        .and_then(|n| n.parse().ok())
        .unwrap_or(1_000_000);
    let mut rng = Rng(0x9E37_79B9_7F4A_7C15);
    (0..count)
        .map(|i| {
            let len = 4 + rng.below(13) as usize;
            let mut name: String = (0..len)
                .map(|_| char::from(b'a' + rng.below(26) as u8))
                .collect();
            if rng.below(20) == 0 {
                name.push('é');
            }
            let scores: Vec<u32> = (0..rng.below(9)).map(|_| rng.below(1000) as u32).collect();
            Record {
                id: i as u32,
                name: Cow::Owned(name),
                scores: KestRow::alloc_from_slice(&scores),
            }
        })
        .collect()
}

/// The length of a list of `elements`; the list itself is dropped.
fn encode<T, E>(elements: &[E]) -> u64
where
    T: kestrow::ule::VarULE + ?Sized,
    E: kestrow::ule::EncodeAsVarULE<T>,
{
    VarKestRow::<T, Index32>::from_elements(elements)
        .as_bytes()
        .len() as u64
}

fn list_bytes<T, E>(elements: &[E]) -> Vec<u8>
where
    T: kestrow::ule::VarULE + ?Sized,
    E: kestrow::ule::EncodeAsVarULE<T>,
{
    VarKestRow::<T, Index32>::from_elements(elements)
        .as_bytes()
        .to_vec()
}

type Passes<'a> = [(&'static str, Box<dyn Fn() -> u64 + 'a>); 2];

/// Benchmarks each encoder of a case, running both in every iteration in an order
/// that alternates, and counting only the measured one's time.
fn side_by_side(c: &mut Criterion, case: &str, records: usize, passes: Passes<'_>) {
    paired(case, &passes);
    let mut g = c.benchmark_group(case);
    g.throughput(Throughput::Elements(records as u64));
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

/// The median over `PAIRS` runs of both encoders back to back, in alternating order,
/// of the time of each and of the ratio of the two: a slowdown of the machine during
/// one pair touches both of its runs, so the ratio holds better than the times.
fn paired(case: &str, passes: &Passes<'_>) {
    const PAIRS: usize = 41;
    let median = |mut v: Vec<f64>| {
        v.sort_by(f64::total_cmp);
        v[v.len() / 2]
    };
    let (mut times, mut ratios) = ([Vec::new(), Vec::new()], Vec::new());
    for i in 0..PAIRS {
        let mut pair = [0.0; 2];
        for k in 0..2 {
            let which = (i + k) % 2;
            let start = Instant::now();
            black_box((passes[which].1)());
            pair[which] = start.elapsed().as_secs_f64() * 1e3;
        }
        times[0].push(pair[0]);
        times[1].push(pair[1]);
        ratios.push(pair[0] / pair[1]);
    }
    let [first, second] = times;
    println!(
        "{case}, {PAIRS} pairs: {} {:.2} ms, {} {:.2} ms, median time ratio {} / {} = {:.3}",
        passes[0].0,
        median(first),
        passes[1].0,
        median(second),
        passes[0].0,
        passes[1].0,
        median(ratios)
    );
}

fn encoders(c: &mut Criterion) {
    let records = records();
    let previous: Vec<PreviousRecord> = records.iter().cloned().map(PreviousRecord).collect();
    assert_eq!(
        list_bytes::<RecordULE, _>(&records),
        list_bytes::<RecordULE, _>(&previous)
    );
    side_by_side(
        c,
        "encode/record",
        records.len(),
        [
            (
                "reads once",
                Box::new(|| encode::<RecordULE, _>(black_box(&records))),
            ),
            (
                "previous",
                Box::new(|| encode::<RecordULE, _>(black_box(&previous))),
            ),
        ],
    );
    drop(previous);

    let named: Vec<Named> = records
        .iter()
        .map(|r| Named {
            id: r.id,
            name: r.name.clone(),
        })
        .collect();
    drop(records);
    let previous: Vec<PreviousNamed> = named.iter().cloned().map(PreviousNamed).collect();
    assert_eq!(
        list_bytes::<NamedULE, _>(&named),
        list_bytes::<NamedULE, _>(&previous)
    );
    side_by_side(
        c,
        "encode/named",
        named.len(),
        [
            (
                "reads once",
                Box::new(|| encode::<NamedULE, _>(black_box(&named))),
            ),
            (
                "previous",
                Box::new(|| encode::<NamedULE, _>(black_box(&previous))),
            ),
        ],
    );
}

fn criterion() -> Criterion {
    Criterion::default()
        .sample_size(20)
        .warm_up_time(Duration::from_millis(500))
        .measurement_time(Duration::from_secs(3))
}

criterion_group! {
    name = benches;
    config = criterion();
    targets = encoders
}
criterion_main!(benches);
