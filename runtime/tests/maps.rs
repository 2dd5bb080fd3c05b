//! `KestMap`: building from pairs when the containers' index format is too small, maps
//! over the default and the compact containers, and maps large enough that any access
//! which is not O(1) per element would take hours.

use kestrow::maps::KestMap;
use kestrow::ule::AsULE;
use kestrow::vecs::{Index16, Index32};
use kestrow::{KestRow, VarKestRow};

/// A map from ids to names that keeps its names behind the compact 16-bit index.
type CompactNames<'a> = KestMap<'a, u32, str, KestRow<'a, u32>, VarKestRow<'a, str, Index16>>;

fn names(n: usize) -> Vec<(u32, String)> {
    // Ids in an order that is not sorted, names of 10 to 19 bytes.
    (0..n as u32)
        .map(|i| {
            (
                i.wrapping_mul(2_654_435_761),
                format!("player-{i:03}").repeat(1 + i as usize % 2),
            )
        })
        .collect()
}

#[test]
#[cfg_attr(miri, ignore = "tens of thousands of values: hours under Miri")]
fn pairs_that_overflow_the_compact_index_are_an_error_not_a_panic() {
    let pairs = names(5000);
    let data_len: usize = pairs.iter().map(|(_, s)| s.len()).sum();
    assert!(data_len > 65_535);
    let borrowed = || pairs.iter().map(|(id, s)| (*id, s.as_str()));

    let error = CompactNames::try_from_pairs(borrowed()).unwrap_err();
    assert_eq!(
        (error.count(), error.data_len()),
        (Some(5000), Some(data_len))
    );
    assert_eq!(error.format_name(), "Index16");
    let panic = std::panic::catch_unwind(|| CompactNames::from_pairs(borrowed()))
        .expect_err("the panicking constructor panics");
    let message = panic.downcast_ref::<String>().expect("a formatted message");
    assert!(message.starts_with(&format!("{error}: ")), "{message}");
    assert!(
        message.contains("VarKestRow<'a, V, kestrow::vecs::Index32>"),
        "{message}"
    );

    // Too many keys is the same error, from the key container.
    type CompactKeys<'a> = KestMap<'a, str, u8, VarKestRow<'a, str, Index16>, KestRow<'a, u8>>;
    let keys = CompactKeys::try_from_pairs(pairs.iter().map(|(_, s)| (s.as_str(), 0u8)));
    assert_eq!(keys.map(|m| m.len()).unwrap_err().count(), Some(5000));

    // The default containers hold them, and so does an explicit 32-bit one.
    let default = KestMap::<u32, str>::try_from_pairs(borrowed()).unwrap();
    let by_name = KestMap::<str, u8>::try_from_pairs(pairs.iter().map(|(_, s)| (s.as_str(), 0u8)));
    assert_eq!(by_name.unwrap().len(), 5000);
    type Wide<'a> = KestMap<'a, u32, str, KestRow<'a, u32>, VarKestRow<'a, str, Index32>>;
    let wide = Wide::try_from_pairs(borrowed()).unwrap();
    assert_eq!((default.len(), wide.len()), (5000, 5000));
    assert_eq!(default.values().as_bytes(), wide.values().as_bytes());
    for (id, name) in &pairs {
        assert_eq!(default.get(&id.to_unaligned()), Some(name.as_str()));
    }
}

#[test]
#[cfg_attr(miri, ignore = "tens of thousands of values: hours under Miri")]
fn duplicate_keys_are_merged_before_the_index_is_sized() {
    // 70 000 pairs, one distinct key: the keys given overflow two index bytes, the map
    // does not.
    let pairs = (0..70_000u32).map(|i| ("same", i));
    type CompactKeys<'a> = KestMap<'a, str, u32, VarKestRow<'a, str, Index16>, KestRow<'a, u32>>;
    let map = CompactKeys::try_from_pairs(pairs).unwrap();
    assert_eq!(map.len(), 1);
    assert_eq!(map.get("same"), Some(69_999), "the last value given wins");
}

#[test]
#[cfg_attr(miri, ignore = "tens of thousands of values: hours under Miri")]
fn a_large_map_parses_reads_and_iterates_in_linear_time() {
    let n = 200_000;
    let pairs = names(n);
    let map: KestMap<u32, str> = KestMap::from_pairs(pairs.iter().map(|(id, s)| (*id, s.as_str())));
    let (keys, values) = map.into_parts();
    let (key_bytes, value_bytes) = (keys.as_bytes().to_vec(), values.as_bytes().to_vec());

    let map = KestMap::<u32, str>::from_parts(
        KestRow::parse_bytes(&key_bytes).unwrap(),
        VarKestRow::parse_bytes(&value_bytes).unwrap(),
    )
    .unwrap();
    let mut previous = None;
    let mut bytes = 0;
    for (id, name) in &map {
        assert!(previous < Some(id));
        previous = Some(id);
        bytes += name.len();
    }
    assert_eq!(bytes, pairs.iter().map(|(_, s)| s.len()).sum::<usize>());
    for (id, name) in pairs.iter().step_by(97) {
        assert_eq!(map.get(&id.to_unaligned()), Some(name.as_str()));
    }
    let last = map.values().iter().next_back();
    assert_eq!(last, map.values().get(n - 1));

    // The same values cannot be kept behind two-byte starts.
    let narrow =
        VarKestRow::<str, Index16>::try_from_elements(&map.values().iter().collect::<Vec<_>>());
    assert_eq!(narrow.unwrap_err().count(), Some(n));
}

#[test]
fn lookups_take_plain_keys_and_read_plain_values() {
    let by_id: KestMap<u32, str> = KestMap::from_pairs([(30u32, "c"), (10, "a"), (20, "b")]);
    let id = 20u32;
    // Plain keys, a literal, and the stored form all find the same entry.
    assert_eq!(by_id.get(&id), Some("b"));
    assert_eq!(by_id.get(&20), Some("b"));
    assert_eq!(by_id.get(&id.to_unaligned()), Some("b"));
    assert_eq!(by_id.get(&25), None);
    assert!(by_id.contains_key(&10) && !by_id.contains_key(&0) && !by_id.contains_key(&40));
    let entries: Vec<(u32, &str)> = by_id.iter().collect();
    assert_eq!(entries, [(10, "a"), (20, "b"), (30, "c")]);

    // Negative and wide keys order by value, not by their little-endian bytes.
    let signed: KestMap<i64, u8> = KestMap::from_pairs([(-1i64, 1u8), (256, 2), (-300, 3)]);
    assert_eq!(signed.get(&-300), Some(3));
    assert_eq!(signed.get(&256), Some(2));
    assert_eq!(
        signed.iter().map(|(k, _)| k).collect::<Vec<_>>(),
        [-300, -1, 256]
    );

    let by_name: KestMap<str, u32> = KestMap::from_pairs([("b", 2u32), ("a", 1)]);
    let owned_name = String::from("b");
    let borrowed_name: &str = "a";
    assert_eq!(by_name.get("b"), Some(2));
    assert_eq!(by_name.get(&owned_name), Some(2));
    assert_eq!(by_name.get(&borrowed_name), Some(1));
    assert_eq!(by_name.get(&&owned_name), Some(2));
    assert_eq!(by_name.get(&Box::<str>::from("a")), Some(1));
    assert_eq!(by_name.get(&std::borrow::Cow::Borrowed("b")), Some(2));
    assert_eq!(by_name.iter().collect::<Vec<_>>(), [("a", 1), ("b", 2)]);

    let by_char: KestMap<char, u8> = KestMap::from_pairs([('é', 1u8), ('a', 2)]);
    assert_eq!(by_char.get(&'é'), Some(1));
    assert_eq!(by_char.get(&'z'), None);
}

#[test]
fn stored_forms_and_the_earlier_names_read_the_same_entries() {
    let by_id: KestMap<u32, char> = KestMap::from_pairs([(3u32, 'c'), (1, 'a'), (2, 'b')]);
    let stored: Vec<(u32, char)> = by_id
        .iter_stored()
        .map(|(k, v)| (k.get(), v.get()))
        .collect();
    assert_eq!(stored, by_id.iter().collect::<Vec<_>>());
    assert_eq!(by_id.get_stored(&2).map(|v| v.get()), by_id.get(&2));
    assert_eq!((by_id.position(&3), by_id.position(&4)), (Some(2), None));
    let by_name: KestMap<str, str> = KestMap::from_pairs([("b", "bea"), ("a", "al")]);
    assert_eq!(by_name.get_stored("a"), by_name.get("a"));
    #[allow(deprecated)]
    {
        assert_eq!(by_id.get_owned(&1), by_id.get(&1));
        assert!(by_id.entries().eq(by_id.iter()));
        assert_eq!(by_name.get_owned("b").as_deref(), Some("bea"));
    }
    // The iterator runs from both ends, and a copy of it resumes where it was.
    let mut entries = by_id.iter();
    assert_eq!(entries.next_back(), Some((3, 'c')));
    let rest = entries.clone();
    assert_eq!(entries.next(), Some((1, 'a')));
    assert_eq!(format!("{rest:?}"), "KestMapIter([(1, 'a'), (2, 'b')])");
    assert_eq!(rest.len(), 2);
}

#[test]
fn maps_compare_and_hash_as_ordered_maps_do() {
    use std::collections::BTreeMap;
    use std::hash::{BuildHasher, RandomState};
    let entries: [&[(i32, &str)]; 6] = [
        &[],
        &[(-1, "a")],
        &[(-1, "a"), (2, "b")],
        &[(-1, "b")],
        &[(2, "a")],
        &[(300, "")],
    ];
    let hasher = RandomState::new();
    for a in entries {
        for b in entries {
            let (map_a, map_b): (KestMap<i32, str>, KestMap<i32, str>) = (
                KestMap::from_pairs(a.iter().copied()),
                KestMap::from_pairs(b.iter().copied()),
            );
            let (tree_a, tree_b): (BTreeMap<_, _>, BTreeMap<_, _>) =
                (a.iter().copied().collect(), b.iter().copied().collect());
            assert_eq!(
                map_a.cmp(&map_b),
                tree_a.cmp(&tree_b),
                "{a:?} against {b:?}"
            );
            assert_eq!(map_a == map_b, a == b, "{a:?} == {b:?}");
            if a == b {
                assert_eq!(hasher.hash_one(&map_a), hasher.hash_one(&map_b));
            }
        }
    }
}
