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
//!
//! `search/lazy/1M` looks up the same kind of keys in a stored map (`KestMapULE`) of a
//! million entries, validated eagerly once against opened lazily once, with `u32` keys
//! (`eager`, `lazy`) and with the same keys as text (`eager_text`, `lazy_text`), which a
//! lazy search validates as it reads them.

use super::{black_box, Passes, Rng, Runner, Scale};
use std::cell::Cell;

/// Lookups per pass.
const PROBES: usize = 4096;

/// Windows of `PROBES` keys in the list that the passes walk.
const WINDOWS: usize = 256;

/// The windows of `all` in turn, from window `first`.
struct Windows<'a, P = u32> {
    all: &'a [P],
    next: Cell<usize>,
}

/// The windows of probes given as text.
type TextWindows<'a> = Windows<'a, String>;

impl<'a, P> Windows<'a, P> {
    fn new(all: &'a [P], first: usize) -> Self {
        Windows {
            all,
            next: Cell::new(first % WINDOWS),
        }
    }

    fn next(&self) -> &'a [P] {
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

/// The same map stored as one `KestMapULE`, validated eagerly or opened lazily.
pub mod stored {
    use kestrow::maps::{KestMapULE, LazyKestMap};

    pub type Map = KestMapULE<u32, char>;

    #[inline(never)]
    pub fn get(map: &Map, probes: &[u32]) -> u64 {
        probes.iter().map(|p| map.get(p).map_or(0, u64::from)).sum()
    }

    #[inline(never)]
    pub fn get_lazy(map: &LazyKestMap<'_, u32, char>, probes: &[u32]) -> u64 {
        probes
            .iter()
            .map(|p| map.get(p).ok().flatten().map_or(0, u64::from))
            .sum()
    }

    /// Text keys, whose lazy search validates each key it reads.
    pub type Text = KestMapULE<str, char>;

    #[inline(never)]
    pub fn get_text(map: &Text, probes: &[String]) -> u64 {
        probes
            .iter()
            .map(|p| map.get(p.as_str()).map_or(0, u64::from))
            .sum()
    }

    #[inline(never)]
    pub fn get_text_lazy(map: &LazyKestMap<'_, str, char>, probes: &[String]) -> u64 {
        probes
            .iter()
            .map(|p| map.get(p.as_str()).ok().flatten().map_or(0, u64::from))
            .sum()
    }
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
    if let Scale::Cache = scale {
        lazy_size(runner, 1_000_000, "1M");
    }
}

/// Increasing keys with gaps of 1 to 4, their values, and probes of which one in
/// `absent_in` (none for 0) the map does not hold.
fn keys_values_probes(rng: &mut Rng, n: usize, absent_in: u64) -> (Vec<u32>, Vec<char>, Vec<u32>) {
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
    (keys, values, probes)
}

/// The case `search/lazy/<size>`: lookups in a stored map of `n` entries validated
/// eagerly (`KestMapULE::parse_bytes`, once) against the same map opened lazily
/// (`open_lazy`, once), whose lookups validate the keys they read and the value found.
/// One probe in four absent, as in `search/get`.
fn lazy_size(runner: &mut Runner<'_>, n: usize, size: &str) {
    use kestrow::maps::KestMap;
    use kestrow::ule::{encode_varule_to_box, OpenLazy};
    let mut rng = Rng(0x5DEE_CE66_D1CE_4E5B);
    let (keys, values, probes) = keys_values_probes(&mut rng, n, 4);
    let map: KestMap<u32, char> =
        KestMap::from_pairs(keys.iter().copied().zip(values.iter().copied()));
    let eager_bytes = encode_varule_to_box::<_, stored::Map>(&map)
        .as_bytes()
        .to_vec();
    let lazy_bytes = eager_bytes.clone();
    let eager = stored::Map::parse_bytes(&eager_bytes).unwrap();
    let lazy = stored::Map::open_lazy(&lazy_bytes).unwrap();
    let expected = std_vec::get(&keys, &values, &probes);
    assert_eq!(stored::get(eager, &probes), expected);
    assert_eq!(stored::get_lazy(&lazy, &probes), expected);

    // The same keys as text of ten digits, which sorts as the numbers do.
    let text = |key: &u32| format!("{key:010}");
    let texts: KestMap<str, char> =
        KestMap::from_pairs(keys.iter().map(text).zip(values.iter().copied()));
    let text_probes: Vec<String> = probes.iter().map(text).collect();
    let eager_text_bytes = encode_varule_to_box::<_, stored::Text>(&texts)
        .as_bytes()
        .to_vec();
    let lazy_text_bytes = eager_text_bytes.clone();
    let eager_text = stored::Text::parse_bytes(&eager_text_bytes).unwrap();
    let lazy_text = stored::Text::open_lazy(&lazy_text_bytes).unwrap();
    assert_eq!(stored::get_text(eager_text, &text_probes), expected);
    assert_eq!(stored::get_text_lazy(&lazy_text, &text_probes), expected);

    let at = |library: usize| Windows::new(&probes, library * WINDOWS / 4);
    let (w0, w1) = (at(0), at(1));
    let text_at = |library: usize| TextWindows::new(&text_probes, library * WINDOWS / 4);
    let (w2, w3) = (text_at(2), text_at(3));
    let passes: Passes<'_> = vec![
        (
            "eager",
            Box::new(move || stored::get(black_box(eager), w0.next())),
        ),
        (
            "lazy",
            Box::new(move || stored::get_lazy(black_box(&lazy), w1.next())),
        ),
        (
            "eager_text",
            Box::new(move || stored::get_text(black_box(eager_text), w2.next())),
        ),
        (
            "lazy_text",
            Box::new(move || stored::get_text_lazy(black_box(&lazy_text), w3.next())),
        ),
    ];
    runner.case(&format!("search/lazy/{size}"), PROBES, passes);
}

/// The case `search/<case>/<size>`: `n` keys, one probe in `absent_in` (none for 0) a
/// key that the map does not hold.
fn search_size(runner: &mut Runner<'_>, n: usize, size: &str, case: &str, absent_in: u64) {
    let mut rng = Rng(0x5DEE_CE66_D1CE_4E5B);
    let (keys, values, probes) = keys_values_probes(&mut rng, n, absent_in);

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
