//! Maps from arbitrary bytes and from arbitrary pairs.
//!
//! Parsed: the input is split into a key list and a value slice, read as a map of `str`
//! to `u32` by both runtimes, which must agree; every stored key must then be found with
//! its value, and probes taken from the input must be found exactly when they are keys.
//!
//! Built: the input is cut into pairs of a name and a number, built into a map and
//! compared with an ordered map of the same pairs (the last value of a key kept).
//!
//! Stored: the input read as a `KestMapULE<str, u32>`, accepted exactly when its two
//! fields make a map by `from_parts`, and then read as that map.

#![no_main]

use kestrow::maps::{KestMap, KestMapULE};
use kestrow::ule::MultiFieldsULE;
use kestrow::vecs::Index32;
use kestrow::{KestRow, VarKestRow};
use libfuzzer_sys::fuzz_target;
use std::collections::BTreeMap;

/// The runtime before tuning had 16-bit lists by default; the map of the runtime now is
/// compared with one over the 32-bit lists that are its default.
type OldKeys<'a> = kestrow_baseline::VarKestRow<'a, str, kestrow_baseline::vecs::Index32>;
type OldMap<'a> =
    kestrow_baseline::maps::KestMap<'a, str, u32, OldKeys<'a>, kestrow_baseline::KestRow<'a, u32>>;

fn parsed(data: &[u8]) {
    let Some((&cut, rest)) = data.split_first() else {
        return;
    };
    let cut = usize::from(cut).min(rest.len());
    let (key_bytes, value_bytes) = rest.split_at(rest.len() - cut);
    let keys = VarKestRow::<str>::parse_bytes(key_bytes);
    let old_keys = OldKeys::parse_bytes(key_bytes);
    let values = KestRow::<u32>::parse_bytes(value_bytes);
    let old_values = kestrow_baseline::KestRow::<u32>::parse_bytes(value_bytes);
    let (Some((keys, old_keys)), Some((values, old_values))) = (
        kestrow_fuzz::same_verdict(keys, old_keys),
        kestrow_fuzz::same_verdict(values, old_values),
    ) else {
        return;
    };
    let map = KestMap::<str, u32>::from_parts(keys.clone(), values.clone());
    let old = OldMap::from_parts(old_keys, old_values);
    assert_eq!(map.is_ok(), old.is_ok(), "map verdicts");
    let Ok(map) = map else {
        return;
    };
    assert_eq!(map.len(), keys.len());
    for (i, key) in keys.iter().enumerate() {
        assert_eq!(map.get(key), values.get(i), "lookup of {key:?}");
    }
    // Probes: every split of the key bytes that is text, found exactly when it is a key.
    for probe in key_bytes
        .split(|b| *b == 0)
        .filter_map(|p| core::str::from_utf8(p).ok())
    {
        let expected = keys
            .iter()
            .position(|k| k == probe)
            .and_then(|i| values.get(i));
        assert_eq!(map.get(probe), expected, "probe {probe:?}");
    }
    let entries: Vec<(&str, u32)> = map.iter().collect();
    let expected: Vec<(&str, u32)> = keys.iter().zip(values.iter()).collect();
    assert_eq!(entries, expected);
}

fn built(data: &[u8]) {
    let mut pairs = Vec::new();
    for chunk in data.split(|b| *b == 0xFF) {
        let (number, name) = chunk.split_at(chunk.len().min(2));
        let number = number.iter().fold(0u32, |acc, b| acc << 8 | u32::from(*b));
        pairs.push((String::from_utf8_lossy(name).into_owned(), number));
    }
    let map = KestMap::<str, u32>::from_pairs(pairs.iter().map(|(k, v)| (k.as_str(), *v)));
    let expected: BTreeMap<&str, u32> = pairs.iter().map(|(k, v)| (k.as_str(), *v)).collect();
    assert_eq!(map.len(), expected.len());
    for (key, value) in &expected {
        assert_eq!(map.get(*key), Some(*value), "lookup of {key:?}");
    }
    let entries: Vec<(&str, u32)> = map.iter().collect();
    let ordered: Vec<(&str, u32)> = expected.into_iter().collect();
    assert_eq!(entries, ordered);
    // The stored bytes parse back into the same map.
    let (keys, values) = map.into_parts();
    let keys = VarKestRow::<str>::parse_bytes(keys.as_bytes()).expect("stored keys parse");
    let values = KestRow::<u32>::parse_bytes(values.as_bytes()).expect("stored values parse");
    let again = KestMap::<str, u32>::from_parts(keys, values).expect("stored keys are sorted");
    let reread: Vec<(&str, u32)> = again.iter().collect();
    assert_eq!(reread, ordered);
}

/// The input as a stored map: accepted exactly when its two fields are a valid key list
/// and value list that make a map, and then read as that map.
fn stored(data: &[u8]) {
    type Stored = KestMapULE<str, u32>;
    let verdict = Stored::parse_bytes(data);
    let reference = MultiFieldsULE::<2, Index32>::parse_bytes(data)
        .ok()
        .and_then(|_| {
            // A well-formed index: the start of the values, within the bytes after it.
            let start = 4 + u32::from_le_bytes(data[..4].try_into().ok()?) as usize;
            let keys = VarKestRow::<str>::parse_bytes(&data[4..start]).ok()?;
            let values = KestRow::<u32>::parse_bytes(&data[start..]).ok()?;
            KestMap::<str, u32>::from_parts(keys, values).ok()
        });
    assert_eq!(verdict.is_ok(), reference.is_some(), "stored map verdicts");
    let (Ok(stored), Some(map)) = (verdict, reference) else {
        return;
    };
    assert!(stored.iter().eq(map.iter()), "entries");
    for (key, value) in &map {
        assert_eq!(stored.get(key), Some(value), "lookup of {key:?}");
    }
    // Written again, the map is the same bytes: one encoding per map.
    let again = kestrow::ule::encode_varule_to_box::<_, Stored>(&map);
    assert_eq!(again.as_bytes(), data, "one encoding per map");
}

fuzz_target!(|data: &[u8]| {
    match data.split_first() {
        Some((&0, rest)) => built(rest),
        Some((&2, rest)) => stored(rest),
        Some((_, rest)) => parsed(rest),
        None => {}
    }
});
