//! Validating records with `Option` fields, as a user's crate does it: each shape is a
//! module of its own whose code also validates slices of every primitive and of the
//! `Option`s of a few of them, of lengths known only at run time (`other_callers`), so
//! that the compiler's inlining decisions for the validators see those callers too.
//!
//! - `fixed`: `{id: u32, population: Option<u32>, elevation: Option<i16>, capital: bool,
//!   initial: char}`, 16 bytes under `make_ule`, against the same facts without `Option`
//!   (a `bool` before each value, also 16 bytes: what a user wrote before) and rkyv's
//!   checked access to an archived `Vec` of the same struct (bytecheck);
//! - `var`: `{id: u32, parent: Option<u32>, name: Option<Cow<str>>}` under `make_varule`
//!   in a `VarKestSlice`, against `{id, parent: u32, name: Cow<str>}` and rkyv.
//!
//! One in four options is `None`. Every iteration runs all libraries of a case in an
//! order that rotates, and each library's figure counts only its own passes, so that a
//! busy machine slows them alike. Scales (`KESTROW_BENCH_SCALE`, default
//! `cache,memory`): 16,384 records, and 64 MiB of kestrow's bytes (one million records
//! for `var`).
//!
//! `KESTROW_BENCH_COUNT=case:library:passes` runs one pass so many times over the
//! `cache` data instead, for instruction counts under valgrind.
//!
//! Run with `cargo bench -p kestrow --bench options` (add `--profile dev` for a debug
//! build, as users' tests run).

use criterion::{black_box, criterion_group, criterion_main, Criterion, SamplingMode, Throughput};
use std::time::{Duration, Instant};

/// Validations of slices of every primitive and of three `Option`s, cut to whole
/// elements of `bytes`: a length the compiler cannot know.
macro_rules! other_callers {
    () => {
        fn other_check<T: kestrow::ule::ULE>(bytes: &[u8]) -> usize {
            let whole =
                &bytes[..bytes.len() / core::mem::size_of::<T>() * core::mem::size_of::<T>()];
            usize::from(T::validate_bytes(whole).is_ok())
                + T::parse_bytes_to_slice(whole).map_or(0, |s| s.len())
        }

        #[inline(never)]
        pub fn other_callers(bytes: &[u8]) -> usize {
            use kestrow::ule::{CharULE, OptionULE, I16ULE, I32ULE, U16ULE, U32ULE, U64ULE};
            other_check::<bool>(bytes)
                + other_check::<CharULE>(bytes)
                + other_check::<u8>(bytes)
                + other_check::<U16ULE>(bytes)
                + other_check::<U32ULE>(bytes)
                + other_check::<U64ULE>(bytes)
                + other_check::<I16ULE>(bytes)
                + other_check::<I32ULE>(bytes)
                + other_check::<OptionULE<U32ULE>>(bytes)
                + other_check::<OptionULE<CharULE>>(bytes)
                + other_check::<OptionULE<bool>>(bytes)
        }
    };
}

/// A small deterministic generator, so that every library gets the same records.
struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D)
    }

    fn below(&mut self, n: u64) -> u64 {
        self.next() % n
    }

    /// `Some` three times in four.
    fn maybe<T>(&mut self, value: T) -> Option<T> {
        (self.below(4) != 0).then_some(value)
    }
}

/// The logical fixed record.
#[derive(Clone, Copy)]
struct Place {
    id: u32,
    population: Option<u32>,
    elevation: Option<i16>,
    capital: bool,
    initial: char,
}

fn places(n: usize) -> Vec<Place> {
    let mut rng = Rng(0x9E37_79B9_7F4A_7C15);
    (0..n)
        .map(|i| Place {
            id: i as u32,
            population: {
                let population = rng.below(10_000_000) as u32;
                rng.maybe(population)
            },
            elevation: {
                let elevation = rng.below(9000) as i16 - 400;
                rng.maybe(elevation)
            },
            capital: rng.below(50) == 0,
            initial: ['A', 'B', 'É', 'Z', 'Ł'][rng.below(5) as usize],
        })
        .collect()
}

mod fixed {
    pub mod k {
        #[kestrow_derive::make_ule(PlaceULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Place {
            pub id: u32,
            pub population: Option<u32>,
            pub elevation: Option<i16>,
            pub capital: bool,
            pub initial: char,
        }

        pub fn bytes(places: &[super::super::Place]) -> Vec<u8> {
            let stored: Vec<PlaceULE> = places
                .iter()
                .map(|p| {
                    kestrow::ule::AsULE::to_unaligned(Place {
                        id: p.id,
                        population: p.population,
                        elevation: p.elevation,
                        capital: p.capital,
                        initial: p.initial,
                    })
                })
                .collect();
            kestrow::ule::ULE::slice_as_bytes(&stored).to_vec()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            <PlaceULE as kestrow::ule::ULE>::parse_bytes_to_slice(bytes)
                .unwrap()
                .len()
        }

        other_callers!();
    }

    /// The same facts with a flag before each value, as written without `Option`.
    pub mod flags {
        #[kestrow_derive::make_ule(PlaceULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Place {
            pub id: u32,
            pub has_population: bool,
            pub population: u32,
            pub has_elevation: bool,
            pub elevation: i16,
            pub capital: bool,
            pub initial: char,
        }

        pub fn bytes(places: &[super::super::Place]) -> Vec<u8> {
            let stored: Vec<PlaceULE> = places
                .iter()
                .map(|p| {
                    kestrow::ule::AsULE::to_unaligned(Place {
                        id: p.id,
                        has_population: p.population.is_some(),
                        population: p.population.unwrap_or(0),
                        has_elevation: p.elevation.is_some(),
                        elevation: p.elevation.unwrap_or(0),
                        capital: p.capital,
                        initial: p.initial,
                    })
                })
                .collect();
            kestrow::ule::ULE::slice_as_bytes(&stored).to_vec()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            <PlaceULE as kestrow::ule::ULE>::parse_bytes_to_slice(bytes)
                .unwrap()
                .len()
        }

        other_callers!();
    }

    pub mod rk {
        use rkyv::rancor::Error;
        use rkyv::vec::ArchivedVec;
        use rkyv::{Archive, Serialize};

        #[derive(Archive, Serialize)]
        pub struct Place {
            pub id: u32,
            pub population: Option<u32>,
            pub elevation: Option<i16>,
            pub capital: bool,
            pub initial: char,
        }

        pub fn bytes(places: &[super::super::Place]) -> rkyv::util::AlignedVec {
            let all: Vec<Place> = places
                .iter()
                .map(|p| Place {
                    id: p.id,
                    population: p.population,
                    elevation: p.elevation,
                    capital: p.capital,
                    initial: p.initial,
                })
                .collect();
            rkyv::to_bytes::<Error>(&all).unwrap()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            rkyv::access::<ArchivedVec<ArchivedPlace>, Error>(bytes)
                .unwrap()
                .len()
        }
    }
}

mod var {
    pub mod k {
        use std::borrow::Cow;

        #[kestrow_derive::make_varule(NamedULE)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Named<'a> {
            pub id: u32,
            pub parent: Option<u32>,
            pub name: Option<Cow<'a, str>>,
        }

        pub type List = kestrow::VarKestSlice<NamedULE>;

        pub fn bytes(all: &[super::super::Named]) -> Vec<u8> {
            let records: Vec<Named<'_>> = all
                .iter()
                .map(|r| Named {
                    id: r.id,
                    parent: r.parent,
                    name: r.name.as_deref().map(Cow::Borrowed),
                })
                .collect();
            kestrow::VarKestRow::<NamedULE>::from_elements(&records)
                .as_bytes()
                .to_vec()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            <List as kestrow::ule::VarULE>::parse_bytes(bytes)
                .unwrap()
                .len()
        }

        other_callers!();
    }

    /// The same records with every value present.
    pub mod plain {
        use std::borrow::Cow;

        #[kestrow_derive::make_varule(NamedULE)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Named<'a> {
            pub id: u32,
            pub parent: u32,
            pub name: Cow<'a, str>,
        }

        pub type List = kestrow::VarKestSlice<NamedULE>;

        pub fn bytes(all: &[super::super::Named]) -> Vec<u8> {
            let records: Vec<Named<'_>> = all
                .iter()
                .map(|r| Named {
                    id: r.id,
                    parent: r.parent.unwrap_or(0),
                    name: Cow::Borrowed(r.name.as_deref().unwrap_or("")),
                })
                .collect();
            kestrow::VarKestRow::<NamedULE>::from_elements(&records)
                .as_bytes()
                .to_vec()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            <List as kestrow::ule::VarULE>::parse_bytes(bytes)
                .unwrap()
                .len()
        }

        other_callers!();
    }

    pub mod rk {
        use rkyv::rancor::Error;
        use rkyv::vec::ArchivedVec;
        use rkyv::{Archive, Serialize};

        #[derive(Archive, Serialize)]
        pub struct Named {
            pub id: u32,
            pub parent: Option<u32>,
            pub name: Option<String>,
        }

        pub fn bytes(all: &[super::super::Named]) -> rkyv::util::AlignedVec {
            let all: Vec<Named> = all
                .iter()
                .map(|r| Named {
                    id: r.id,
                    parent: r.parent,
                    name: r.name.clone(),
                })
                .collect();
            rkyv::to_bytes::<Error>(&all).unwrap()
        }

        #[inline(never)]
        pub fn validate(bytes: &[u8]) -> usize {
            rkyv::access::<ArchivedVec<ArchivedNamed>, Error>(bytes)
                .unwrap()
                .len()
        }
    }
}

/// The logical variable record.
struct Named {
    id: u32,
    parent: Option<u32>,
    name: Option<String>,
}

fn named(n: usize) -> Vec<Named> {
    let mut rng = Rng(0x8CB9_2BA7_2F3D_8DD7);
    (0..n)
        .map(|i| {
            let len = 4 + rng.below(13) as usize;
            let name: String = (0..len)
                .map(|_| (b'a' + rng.below(26) as u8) as char)
                .collect();
            Named {
                id: i as u32,
                parent: {
                    let parent = rng.below(n as u64) as u32;
                    rng.maybe(parent)
                },
                name: rng.maybe(name),
            }
        })
        .collect()
}

/// The libraries of one case, each a pass over its records.
type Passes<'a> = Vec<(&'static str, Box<dyn Fn() -> u64 + 'a>)>;

/// Runs every library of a case in each iteration, in an order that rotates, counting
/// only the measured one's time; or, under `KESTROW_BENCH_COUNT`, one pass so many times.
fn case(c: &mut Criterion, name: &str, elements: usize, passes: Passes<'_>) {
    if let Ok(setting) = std::env::var("KESTROW_BENCH_COUNT") {
        let mut parts = setting.rsplitn(3, ':');
        let times: usize = parts.next().and_then(|p| p.parse().ok()).expect("passes");
        let library = parts.next().expect("library");
        if parts.next() == Some(name) {
            let (_, pass) = passes.iter().find(|(l, _)| *l == library).expect("library");
            let mut check = 0u64;
            for _ in 0..times {
                check = check.wrapping_add(black_box(pass()));
            }
            black_box(check);
            println!("counted {name} {library} {elements} records {times} times");
        }
        return;
    }
    let mut g = c.benchmark_group(name);
    g.throughput(Throughput::Elements(elements as u64));
    g.sampling_mode(SamplingMode::Flat);
    for (me, (library, _)) in passes.iter().enumerate() {
        g.bench_function(*library, |b| {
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

fn fixed_case(c: &mut Criterion, scale: &str) {
    let n = match scale {
        "cache" => 16_384,
        _ => (64 << 20) / core::mem::size_of::<fixed::k::PlaceULE>(),
    };
    let places = places(n);
    let k_bytes = fixed::k::bytes(&places);
    let flag_bytes = fixed::flags::bytes(&places);
    let rk_bytes = fixed::rk::bytes(&places);
    assert_eq!(k_bytes.len(), flag_bytes.len());
    drop(places);
    black_box(fixed::k::other_callers(black_box(&k_bytes)));
    black_box(fixed::flags::other_callers(black_box(&flag_bytes)));
    let passes: Passes<'_> = vec![
        (
            "kestrow",
            Box::new(|| fixed::k::validate(black_box(&k_bytes)) as u64),
        ),
        (
            "flags",
            Box::new(|| fixed::flags::validate(black_box(&flag_bytes)) as u64),
        ),
        (
            "rkyv",
            Box::new(|| fixed::rk::validate(black_box(&rk_bytes)) as u64),
        ),
    ];
    for (library, pass) in &passes {
        assert_eq!(pass(), n as u64, "fixed {library}");
    }
    case(c, &format!("options/fixed/{scale}"), n, passes);
}

fn var_case(c: &mut Criterion, scale: &str) {
    let n = match scale {
        "cache" => 16_384,
        _ => 1_000_000,
    };
    let all = named(n);
    let k_bytes = var::k::bytes(&all);
    let plain_bytes = var::plain::bytes(&all);
    let rk_bytes = var::rk::bytes(&all);
    drop(all);
    black_box(var::k::other_callers(black_box(&k_bytes)));
    black_box(var::plain::other_callers(black_box(&plain_bytes)));
    let passes: Passes<'_> = vec![
        (
            "kestrow",
            Box::new(|| var::k::validate(black_box(&k_bytes)) as u64),
        ),
        (
            "plain",
            Box::new(|| var::plain::validate(black_box(&plain_bytes)) as u64),
        ),
        (
            "rkyv",
            Box::new(|| var::rk::validate(black_box(&rk_bytes)) as u64),
        ),
    ];
    for (library, pass) in &passes {
        assert_eq!(pass(), n as u64, "var {library}");
    }
    case(c, &format!("options/var/{scale}"), n, passes);
}

fn all(c: &mut Criterion) {
    let scales = match std::env::var("KESTROW_BENCH_COUNT") {
        Ok(_) => "cache".to_string(),
        Err(_) => std::env::var("KESTROW_BENCH_SCALE").unwrap_or_else(|_| "cache,memory".into()),
    };
    for scale in scales.split(',') {
        fixed_case(c, scale);
        var_case(c, scale);
    }
}

criterion_group! {
    name = benches;
    config = Criterion::default()
        .sample_size(20)
        .warm_up_time(Duration::from_millis(500))
        .measurement_time(Duration::from_secs(2));
    targets = all
}
criterion_main!(benches);
