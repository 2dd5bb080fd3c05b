//! Binary search and partition points of the lists, against the standard library's on
//! the same values: the same `Err` insertion points, an `Ok` index that holds the value
//! (any one of equal values), the same partition points.

use kestrow::vecs::{Index16, Index32, VarKestFormat};
use kestrow::{KestRow, KestSlice, VarKestRow, VarKestSlice};
use std::borrow::Cow;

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
        (0..1001).map(|i| i * i - 500 * 500).collect(),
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
