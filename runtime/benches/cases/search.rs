//! Lookups by key: `KestMap<u32, char>::get` against the standard library's
//! `binary_search` on aligned vectors of the same keys and values, and against
//! `binary_search_by_key` over the peers' slices of `(u32, char)` pairs (zerocopy,
//! bytemuck, rkyv's archived `Vec`).
//!
//! Every pass looks up `PROBES` keys and sums the values found: in `search/get`, three
//! in four of the keys are present and the others fall anywhere in the keys' range (the
//! branch on whether a key was found then mispredicts, in every library that reads the
//! value); in `search/hit`, all of them are present; the throughput is in lookups. The keys of a pass are the next window of a
//! long list, and each library starts at its own window, so that no pass finds the lines
//! that the pass before it (its own, or another library's over the same bytes) left in
//! the cache: each library has its own bytes too. `std` reads the value from a second
//! vector, as the map does; `std_keys` only searches the keys, as `kestrow_keys`
//! (`KestMap::position`) does.

use super::{black_box, Passes, Rng, Runner, Scale};
use std::cell::Cell;

/// Lookups per pass.
const PROBES: usize = 4096;

/// Windows of `PROBES` keys in the list that the passes walk.
const WINDOWS: usize = 256;

/// The windows of `all` in turn, from window `first`.
struct Windows<'a> {
    all: &'a [u32],
    next: Cell<usize>,
}

impl<'a> Windows<'a> {
    fn new(all: &'a [u32], first: usize) -> Self {
        Windows {
            all,
            next: Cell::new(first % WINDOWS),
        }
    }

    fn next(&self) -> &'a [u32] {
        let w = self.next.get();
        self.next.set((w + 1) % WINDOWS);
        &self.all[w * PROBES..(w + 1) * PROBES]
    }
}

pub mod k {
    use kestrow::maps::KestMap;

    pub type Map<'a> = KestMap<'a, u32, char>;

    #[inline(never)]
    pub fn get(map: &Map<'_>, probes: &[u32]) -> u64 {
        probes.iter().map(|p| map.get(p).map_or(0, u64::from)).sum()
    }

    /// The search alone: the index of each key, as `std_vec::search`.
    #[inline(never)]
    pub fn position(map: &Map<'_>, probes: &[u32]) -> u64 {
        probes
            .iter()
            .map(|p| map.position(p).map_or(0, |i| i as u64))
            .sum()
    }

    other_callers!();
}

pub mod std_vec {
    #[inline(never)]
    pub fn get(keys: &[u32], values: &[char], probes: &[u32]) -> u64 {
        probes
            .iter()
            .map(|p| keys.binary_search(p).map_or(0, |i| u64::from(values[i])))
            .sum()
    }

    #[inline(never)]
    pub fn search(keys: &[u32], probes: &[u32]) -> u64 {
        probes
            .iter()
            .map(|p| keys.binary_search(p).map_or(0, |i| i as u64))
            .sum()
    }
}

/// The pairs of zerocopy and bytemuck: one aligned layout, one buffer for both.
#[derive(
    Clone,
    Copy,
    zerocopy::TryFromBytes,
    zerocopy::IntoBytes,
    zerocopy::KnownLayout,
    zerocopy::Immutable,
    bytemuck::CheckedBitPattern,
    bytemuck::NoUninit,
)]
#[repr(C)]
pub struct Pair {
    pub key: u32,
    pub value: char,
}

#[inline(never)]
fn peer_get(pairs: &[Pair], probes: &[u32]) -> u64 {
    probes
        .iter()
        .map(|p| {
            pairs
                .binary_search_by_key(p, |pair| pair.key)
                .map_or(0, |i| u64::from(pairs[i].value))
        })
        .sum()
}

pub mod rk {
    use rkyv::vec::ArchivedVec;

    #[derive(rkyv::Archive, rkyv::Serialize)]
    pub struct Pair {
        pub key: u32,
        pub value: char,
    }

    pub type Archived = ArchivedVec<ArchivedPair>;

    #[inline(never)]
    pub fn get(pairs: &Archived, probes: &[u32]) -> u64 {
        probes
            .iter()
            .map(|p| {
                pairs
                    .binary_search_by_key(p, |pair| pair.key.to_native())
                    .map_or(0, |i| u64::from(pairs[i].value.to_native()))
            })
            .sum()
    }
}

pub fn search(runner: &mut Runner<'_>, scale: Scale) {
    let sizes: &[(usize, &str)] = match scale {
        Scale::Cache => &[(1_000, "1K"), (100_000, "100K")],
        Scale::Memory => &[(10_000_000, "10M")],
    };
    for &(n, size) in sizes {
        search_size(runner, n, size, "get", 4);
        search_size(runner, n, size, "hit", 0);
    }
}

/// The case `search/<case>/<size>`: `n` keys, one probe in `absent_in` (none for 0) a
/// key that the map does not hold.
fn search_size(runner: &mut Runner<'_>, n: usize, size: &str, case: &str, absent_in: u64) {
    let mut rng = Rng(0x5DEE_CE66_D1CE_4E5B);
    // Increasing keys with gaps of 1 to 4, so that absent keys fall between them.
    let mut key = 0u32;
    let keys: Vec<u32> = (0..n)
        .map(|_| {
            key += 1 + rng.below(4) as u32;
            key
        })
        .collect();
    let values: Vec<char> = (0..n).map(|_| rng.letter()).collect();
    let probes: Vec<u32> = (0..PROBES * WINDOWS)
        .map(|_| match absent_in > 0 && rng.below(absent_in) == 0 {
            true => rng.below(u64::from(key) + 2) as u32,
            false => keys[rng.below(n as u64) as usize],
        })
        .collect();

    // kestrow's map over its stored bytes, as a user reads it from a file.
    let (key_bytes, value_bytes) = (
        kestrow::KestRow::from(keys.as_slice()).as_bytes().to_vec(),
        kestrow::KestRow::from(values.as_slice())
            .as_bytes()
            .to_vec(),
    );
    black_box(k::other_callers(black_box(&key_bytes)));
    let map = k::Map::from_parts(
        kestrow::KestRow::parse_bytes(&key_bytes).unwrap(),
        kestrow::KestRow::parse_bytes(&value_bytes).unwrap(),
    )
    .unwrap();

    let pairs: Vec<Pair> = keys
        .iter()
        .zip(&values)
        .map(|(&key, &value)| Pair { key, value })
        .collect();
    let pair_bytes: &[u8] = zerocopy::IntoBytes::as_bytes(pairs.as_slice());
    let pair_words = super::aligned(pair_bytes);
    let pair_bytes = super::prefix(&pair_words, pair_bytes.len());
    let bm_words = pair_words.clone();
    let zc = super::zc_slice::<Pair>(pair_bytes);
    let bm = super::bm_slice::<Pair>(super::prefix(&bm_words, pair_bytes.len()));
    let rk_pairs: Vec<rk::Pair> = pairs
        .iter()
        .map(|p| rk::Pair {
            key: p.key,
            value: p.value,
        })
        .collect();
    let rk_bytes = rkyv::to_bytes::<rkyv::rancor::Error>(&rk_pairs).unwrap();
    let rk = rkyv::access::<rk::Archived, rkyv::rancor::Error>(&rk_bytes).unwrap();

    let expected = std_vec::get(&keys, &values, &probes);
    assert_eq!(k::get(&map, &probes), expected);
    assert_eq!(k::position(&map, &probes), std_vec::search(&keys, &probes));
    assert_eq!(peer_get(zc, &probes), expected);
    assert_eq!(peer_get(bm, &probes), expected);
    assert_eq!(rk::get(rk, &probes), expected);

    // The searches without the values get bytes of their own.
    let (key_copy, key_bytes_copy) = (keys.clone(), key_bytes.clone());
    let map_copy = k::Map::from_parts(
        kestrow::KestRow::parse_bytes(&key_bytes_copy).unwrap(),
        kestrow::KestRow::parse_bytes(&value_bytes).unwrap(),
    )
    .unwrap();
    let at = |library: usize| Windows::new(&probes, library * WINDOWS / 7);
    let (w0, w1, w2, w3, w4, w5, w6) = (at(0), at(1), at(2), at(3), at(4), at(5), at(6));
    let passes: Passes<'_> = vec![
        (
            "kestrow",
            Box::new(move || k::get(black_box(&map), w0.next())),
        ),
        (
            "kestrow_keys",
            Box::new(move || k::position(black_box(&map_copy), w1.next())),
        ),
        (
            "std",
            Box::new(move || std_vec::get(black_box(&keys), &values, w2.next())),
        ),
        (
            "std_keys",
            Box::new(move || std_vec::search(black_box(&key_copy), w3.next())),
        ),
        (
            "zerocopy",
            Box::new(move || peer_get(black_box(zc), w4.next())),
        ),
        (
            "bytemuck",
            Box::new(move || peer_get(black_box(bm), w5.next())),
        ),
        ("rkyv", Box::new(move || rk::get(black_box(rk), w6.next()))),
    ];
    runner.case(&format!("search/{case}/{size}"), PROBES, passes);
}
