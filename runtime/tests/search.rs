//! Binary search and partition points of the lists, against the standard library's on
//! the same values: the same `Err` insertion points, an `Ok` index that holds the value
//! (any one of equal values), the same partition points.

use common::native_or_miri;
use kestrow::vecs::{Index16, Index32, VarKestFormat};
use kestrow::{KestRow, KestSlice, VarKestRow, VarKestSlice};
use std::borrow::Cow;

mod common;

/// Sorted lists with duplicates, runs of one value, extremes whose little-endian bytes
/// sort differently from their values, and the empty and one-element lists.
fn sorted_lists() -> Vec<Vec<i32>> {
    vec![
        vec![],
        vec![7],
        vec![1, 2],
        vec![3, 3, 3, 3, 3],
        vec![-300, -1, 0, 0, 1, 255, 256, 256, 256, 65_536],
        vec![i32::MIN, -1, i32::MAX],
        (0..100).map(|i| i / 3 * 2).collect(),
        // Long enough for ten probes; under Miri, which interprets every step, seven.
        (0..native_or_miri(1001, 101) as i32)
            .map(|i| i * i - 500 * 500)
            .collect(),
    ]
}

/// The values to look for in `list`: each of its values, and those just around them.
fn probes(list: &[i32]) -> Vec<i32> {
    let mut probes: Vec<i32> = list
        .iter()
        .flat_map(|&v| [v.saturating_sub(1), v, v.saturating_add(1)])
        .collect();
    probes.extend([i32::MIN, 0, i32::MAX]);
    probes
}

/// `found` answers a search for `probe` in `list` as `[T]::binary_search` does.
fn assert_search_agrees<T: Ord + std::fmt::Debug>(
    list: &[T],
    probe: &T,
    found: Result<usize, usize>,
) {
    match (found, list.binary_search(probe)) {
        (Ok(i), Ok(_)) => assert_eq!(&list[i], probe, "{list:?}: Ok({i}) for {probe:?}"),
        (found, expected) => assert_eq!(found, expected, "{list:?}: {probe:?}"),
    }
}

#[test]
fn fixed_size_lists_search_as_slices_do() {
    for list in sorted_lists() {
        let row = KestRow::<i32>::from(list.clone());
        let bytes = row.as_bytes().to_vec();
        let parsed = KestSlice::<i32>::parse_bytes(&bytes).unwrap();
        for probe in probes(&list) {
            // Through the borrowed slice and the owned row alike.
            for slice in [parsed, &*row] {
                assert_search_agrees(&list, &probe, slice.binary_search(&probe));
                assert_search_agrees(&list, &probe, slice.binary_search_by(|v| v.cmp(&probe)));
                // Keys of another type, extracted from the values.
                let widened: Vec<i64> = list.iter().map(|&v| 2 * i64::from(v)).collect();
                let key = 2 * i64::from(probe);
                let found = slice.binary_search_by_key(&key, |v| 2 * i64::from(v));
                assert_search_agrees(&widened, &key, found);
                assert_eq!(
                    slice.partition_point(|v| v < probe),
                    list.partition_point(|&v| v < probe),
                    "{list:?}: partition at {probe}"
                );
            }
        }
    }
}

/// Each value of the lists as text that sorts as the number does: the sign first, then
/// the digits padded to one width (negative numbers by their distance to the minimum).
fn as_text(v: i32) -> String {
    match v < 0 {
        true => format!("-{:010}", i64::from(v) - i64::from(i32::MIN)),
        false => format!("~{v:010}"),
    }
}

fn check_variable_size_lists<F: VarKestFormat>() {
    for list in sorted_lists() {
        let texts: Vec<String> = list.iter().map(|&v| as_text(v)).collect();
        assert!(texts.windows(2).all(|w| w[0] <= w[1]), "{texts:?}");
        let row = VarKestRow::<str, F>::from(&texts);
        let bytes = row.as_bytes().to_vec();
        let parsed = VarKestSlice::<str, F>::parse_bytes(&bytes).unwrap();
        for probe in probes(&list) {
            let text = as_text(probe);
            for slice in [parsed, &*row] {
                assert_search_agrees(&texts, &text, slice.binary_search(&*text));
                assert_search_agrees(&texts, &text, slice.binary_search_by(|s| s.cmp(&*text)));
                // Keys of another type than the elements: their lengths and last bytes.
                let keyed: Vec<(usize, u8)> =
                    texts.iter().map(|s| (s.len(), s.as_bytes()[10])).collect();
                let key = (text.len(), text.as_bytes()[10]);
                let found = slice.binary_search_by_key(&key, |s| (s.len(), s.as_bytes()[10]));
                assert_search_agrees(&keyed, &key, found);
                assert_eq!(
                    slice.partition_point(|s| *s < *text),
                    texts.partition_point(|s| *s < text),
                    "{texts:?}: partition at {text}"
                );
            }
        }
    }
}

#[test]
fn variable_size_lists_search_as_slices_do() {
    check_variable_size_lists::<Index16>();
    check_variable_size_lists::<Index32>();
}

/// A list of records, searched by a field: the gazetteer's lookup of a place by id.
#[kestrow::make_varule(PlaceULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Place<'a> {
    pub id: u32,
    pub name: Cow<'a, str>,
}

#[test]
fn records_search_by_a_field() {
    let ids = [2u32, 3, 5, 5, 8, 13, 21];
    let places: Vec<Place> = ids
        .iter()
        .map(|&id| Place {
            id,
            name: format!("place {id}").into(),
        })
        .collect();
    let row = VarKestRow::<PlaceULE>::from(&places);
    for probe in 0..25 {
        let found = row.binary_search_by_key(&probe, |p| p.id.get());
        assert_search_agrees(&ids, &probe, found);
        if let Ok(i) = found {
            assert_eq!(&row.get(i).unwrap().name, format!("place {probe}"));
        }
        assert_eq!(
            row.partition_point(|p| p.id < probe),
            ids.partition_point(|&id| id < probe)
        );
    }
    // The records' own order, the user type's, is their `Ord`.
    let bea = Place {
        id: 8,
        name: "place 8".into(),
    };
    let encoded = kestrow::ule::encode_varule_to_box::<_, PlaceULE>(&bea);
    assert_eq!(row.binary_search(&encoded), Ok(4));
}

/// Searches sorted `values` for each of them and for each of `absent` through the stored
/// keys' own search, against the standard library's search.
fn check_key_search<T, U>(values: &[T], absent: &[T])
where
    T: Ord + Copy + std::fmt::Debug + kestrow::ule::AsULE<ULE = U>,
    U: kestrow::maps::KeyLookup<T>,
{
    let stored: Vec<U> = values.iter().map(|v| v.to_unaligned()).collect();
    for probe in values.iter().chain(absent) {
        assert_search_agrees(values, probe, U::search_keys(&stored, probe));
    }
    assert_eq!(
        U::search_keys(&stored[..0], &values[0]),
        Err(0),
        "the empty list"
    );
}

#[test]
fn stored_integer_keys_search_as_slices_do() {
    for list in sorted_lists() {
        let mut wide: Vec<i64> = list.iter().map(|&v| 2 * i64::from(v)).collect();
        wide.extend([i64::MAX - 1, i64::MAX - 1]);
        // Odd values, none of them in the list.
        let absent: Vec<i64> = wide.iter().flat_map(|&v| [v - 1, v + 1]).collect();
        check_key_search::<i64, _>(&wide, &absent);
        // The same probes through a map of the list's distinct values.
        let map: kestrow::maps::KestMap<i64, u8> =
            kestrow::maps::KestMap::from_pairs(wide.iter().map(|&v| (v, 1u8)));
        let mut distinct = wide.clone();
        distinct.dedup();
        for &probe in wide.iter().chain(&absent) {
            assert_eq!(
                map.position(&probe),
                distinct.binary_search(&probe).ok(),
                "{probe}"
            );
        }
    }
    // The other widths and signs, with their extremes.
    check_key_search::<u16, _>(&[0, 0, 2, 255, 256, 256, u16::MAX], &[1, 3, 254, 257]);
    check_key_search::<i16, _>(&[i16::MIN, -256, -1, -1, 1, i16::MAX], &[-2, 0, 2, -255]);
    check_key_search::<u32, _>(&[0, 7, 7, 7, 1 << 24, u32::MAX], &[1, 8, u32::MAX - 1]);
    check_key_search::<i32, _>(&[i32::MIN, -1, 0, 0, i32::MAX], &[i32::MIN + 1, -2, 1]);
    let big = u64::from(u32::MAX) + 1;
    check_key_search::<u64, _>(&[0, 2, big, u64::MAX, u64::MAX], &[1, big - 1, big + 1]);
    let big = u128::from(u64::MAX) + 1;
    check_key_search::<u128, _>(&[0, 2, 2, big, u128::MAX], &[1, 3, big + 1, u128::MAX - 1]);
    check_key_search::<i128, _>(
        &[i128::MIN, -1, 1, 1 << 64, i128::MAX],
        &[-2, 0, 2, i128::MAX - 1],
    );
}
