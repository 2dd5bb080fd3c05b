//! `VarKestSlice`, `VarKestRow` and `VarKestCow`: layout, validation of every byte
//! string, reading back and index-format limits.

mod common;

use common::{all_strings, Rng};
use kestrow::ule::{encode_varule_to_box, UleError, VarULE};
use kestrow::vecs::{Index16, Index32};
use kestrow::{KestSlice, VarKestCow, VarKestRow, VarKestSlice};

#[test]
fn lists_have_the_documented_layout() {
    let row = VarKestRow::<str>::from(&["ab", "", "c"]);
    assert_eq!(row.as_bytes(), [3, 0, 2, 0, 2, 0, b'a', b'b', b'c']);
    let wide = VarKestRow::<str, Index32>::from(&["ab", "", "c"]);
    assert_eq!(
        wide.as_bytes(),
        [3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, b'a', b'b', b'c']
    );
    assert_eq!(VarKestRow::<str>::from(&["x"]).as_bytes(), [1, 0, b'x']);
    assert_eq!(VarKestRow::<str>::new().as_bytes(), [] as [u8; 0]);
    assert_eq!(
        VarKestRow::<str>::from(&Vec::<String>::new()).as_bytes(),
        [] as [u8; 0]
    );
}

#[test]
fn the_validator_checks_count_starts_and_elements() {
    let cases: &[(&[u8], Option<&[&str]>)] = &[
        (&[], Some(&[])),
        (&[0, 0], None), // an empty list has one encoding: no bytes
        (&[1], None),    // count cut short
        (&[1, 0], Some(&[""])),
        (&[2, 0], None),       // second start missing
        (&[2, 0, 1, 0], None), // start past the data
        (&[2, 0, 0, 0], Some(&["", ""])),
        (&[2, 0, 1, 0, b'a', b'b'], Some(&["a", "b"])),
        (&[3, 0, 2, 0, 1, 0, b'a', b'b'], None), // starts decrease
        (&[1, 0, 0xFF], None),                   // element is not UTF-8
        (&[2, 0, 1, 0, 0xC3, 0xA9], None),       // a character split across elements
        (&[0xFF, 0xFF], None),                   // huge count, no index
    ];
    for &(bytes, expected) in cases {
        let parsed = VarKestSlice::<str>::parse_bytes(bytes);
        match expected {
            Some(elements) => {
                let slice = parsed.unwrap_or_else(|e| panic!("{bytes:?}: {e}"));
                assert_eq!(slice.iter().collect::<Vec<_>>(), elements, "{bytes:?}");
                assert_eq!(slice.len(), elements.len());
            }
            None => assert_eq!(
                parsed.unwrap_err(),
                UleError::parse::<VarKestSlice<str>>(),
                "{bytes:?}"
            ),
        }
    }
}

/// Whatever a validator accepts must read back without panicking and re-encode from its
/// elements to exactly the same bytes.
fn check_str_list<F: kestrow::vecs::VarKestFormat>(bytes: &[u8]) -> bool {
    let Ok(slice) = VarKestSlice::<str, F>::parse_bytes(bytes) else {
        return false;
    };
    let elements: Vec<&str> = slice.iter().collect();
    assert_eq!(elements.len(), slice.len());
    assert_eq!(slice.get(elements.len()), None);
    let again = VarKestRow::<str, F>::from_elements(&elements);
    assert_eq!(again.as_bytes(), bytes);
    true
}

#[test]
fn every_short_byte_string_is_rejected_or_reads_back_exactly() {
    let mut accepted = 0;
    for bytes in all_strings(&[0, 1, 2, 3, b'a', 0xC3, 0xA9, 0xFF], 6) {
        accepted += check_str_list::<Index16>(&bytes) as usize;
        check_str_list::<Index32>(&bytes);
    }
    assert!(
        accepted > 100,
        "the alphabet reaches valid lists ({accepted})"
    );
}

#[test]
fn random_byte_strings_are_rejected_or_read_back_exactly() {
    let mut rng = Rng::new(7);
    let (mut nested_ok, mut fixed_ok) = (0, 0);
    for _ in 0..20_000 {
        let bytes = rng.bytes(24);
        check_str_list::<Index16>(&bytes);
        check_str_list::<Index32>(&bytes);
        // Nested lists and fixed-size elements go through the same checks.
        if let Ok(nested) = VarKestSlice::<VarKestSlice<[u8]>>::parse_bytes(&bytes) {
            let inner: Vec<Vec<Vec<u8>>> = nested
                .iter()
                .map(|l| l.iter().map(<[u8]>::to_vec).collect())
                .collect();
            let rows: Vec<VarKestRow<[u8]>> = inner.iter().map(VarKestRow::from).collect();
            assert_eq!(
                VarKestRow::<VarKestSlice<[u8]>>::from(&rows).as_bytes(),
                &bytes[..]
            );
            nested_ok += !bytes.is_empty() as usize;
        }
        if let Ok(lists) = VarKestSlice::<KestSlice<u16>>::parse_bytes(&bytes) {
            let values: Vec<Vec<u16>> = lists.iter().map(KestSlice::to_vec).collect();
            assert_eq!(
                VarKestRow::<KestSlice<u16>>::from(&values).as_bytes(),
                &bytes[..]
            );
            fixed_ok += !bytes.is_empty() as usize;
        }
    }
    assert!(
        nested_ok > 0 && fixed_ok > 10,
        "{nested_ok} nested, {fixed_ok} fixed-size accepted"
    );
}

#[test]
fn mutated_nested_lists_are_rejected_or_read_back_exactly() {
    // Random bytes rarely form a nested list; start from valid ones and damage them.
    let mut rng = Rng::new(11);
    let mut accepted = 0;
    for _ in 0..3_000 {
        let lists: Vec<Vec<String>> = (0..rng.below(4))
            .map(|_| {
                (0..rng.below(4))
                    .map(|_| "é".repeat(rng.below(3)))
                    .collect()
            })
            .collect();
        let rows: Vec<VarKestRow<str>> = lists.iter().map(VarKestRow::from).collect();
        let mut bytes = VarKestRow::<VarKestSlice<str>>::from(&rows)
            .as_bytes()
            .to_vec();
        if bytes.is_empty() {
            continue;
        }
        for _ in 0..=rng.below(2) {
            let i = rng.below(bytes.len());
            bytes[i] = rng.bytes(1).first().copied().unwrap_or(0);
        }
        if let Ok(nested) = VarKestSlice::<VarKestSlice<str>>::parse_bytes(&bytes) {
            accepted += 1;
            let rows: Vec<VarKestRow<str>> = nested.iter().map(VarKestRow::from).collect();
            assert_eq!(
                VarKestRow::<VarKestSlice<str>>::from(&rows).as_bytes(),
                &bytes[..]
            );
        }
    }
    assert!(accepted > 100, "{accepted}");
}

#[test]
fn rows_borrow_parsed_bytes_and_own_built_ones() {
    let bytes = [2, 0, 1, 0, b'x', b'y'];
    let borrowed = VarKestRow::<str>::parse_bytes(&bytes).unwrap();
    assert!(!borrowed.is_owned());
    assert_eq!(borrowed.as_bytes().as_ptr(), bytes.as_ptr());
    let owned: VarKestRow<str> = ["x", "y"].into_iter().collect();
    assert!(owned.is_owned());
    assert_eq!(borrowed, owned);
    assert_eq!(format!("{owned:?}"), r#"["x", "y"]"#);
    let copy = borrowed.clone().into_owned();
    assert!(copy.is_owned() && copy == borrowed);
    assert!(VarKestRow::<str>::from(&["a", "b"]) < VarKestRow::<str>::from(&["a", "c"]));
    assert_eq!(
        VarKestRow::<str>::parse_bytes(&[1]).unwrap_err(),
        UleError::parse::<VarKestSlice<str>>()
    );
}

#[test]
fn element_starts_must_fit_the_index_format() {
    // One element needs no stored start, whatever its size.
    let big = "z".repeat(70_000);
    let one = VarKestRow::<str>::from(&[big.as_str()]);
    assert_eq!(one.get(0).map(str::len), Some(70_000));
    // A second element starting at 65535 still fits two bytes.
    let edge = "z".repeat(65_535);
    let two = VarKestRow::<str>::from(&[edge.as_str(), "end"]);
    assert_eq!(two.get(1), Some("end"));
    // Four bytes hold what two cannot.
    let wide = VarKestRow::<str, Index32>::from(&[big.as_str(), "end"]);
    assert_eq!(wide.get(1), Some("end"));
    let result =
        std::panic::catch_unwind(|| VarKestRow::<str, Index16>::from(&[big.as_str(), "end"]));
    assert!(result.is_err(), "a start past 65535 does not fit Index16");
}

#[test]
fn cows_borrow_or_own_a_value() {
    let borrowed: VarKestCow<str> = VarKestCow::from("text");
    assert!(!borrowed.is_owned());
    let owned = VarKestCow::<str>::from_encodeable(&String::from("text"));
    assert!(owned.is_owned());
    assert_eq!(borrowed, owned);
    assert_eq!(&*owned, "text");
    assert_eq!(format!("{owned:?}"), r#""text""#);
    assert_eq!(&*borrowed.clone().into_owned(), "text");
    let parsed = VarKestCow::<[u8]>::parse_bytes(&[1, 2]).unwrap();
    assert_eq!(&*parsed, [1, 2]);
    assert!(VarKestCow::<str>::parse_bytes(&[0xFF]).is_err());
    let boxed: Box<str> = encode_varule_to_box(&VarKestCow::<str>::from("x"));
    assert_eq!(&*boxed, "x");
}

#[test]
fn boxed_lists_keep_their_bytes() {
    let row = VarKestRow::<str>::from(&["one", "two"]);
    let boxed: Box<VarKestSlice<str>> = VarULE::to_boxed(&*row);
    assert_eq!(boxed.as_bytes(), row.as_bytes());
    assert_eq!(core::mem::size_of_val(&*boxed), row.as_bytes().len());
    let encoded: Box<VarKestSlice<str>> = encode_varule_to_box(&row);
    assert_eq!(*encoded, *boxed);
}
