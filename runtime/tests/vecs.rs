//! `VarKestSlice`, `VarKestRow` and `VarKestCow`: layout, validation of every byte
//! string, reading back and index-format limits.

mod common;

use common::{all_strings, native_or_miri, Rng};
use kestrow::ule::{encode_varule_to_box, UleError, VarULE};
use kestrow::vecs::{Index16, Index32};
use kestrow::{KestSlice, VarKestCow, VarKestRow, VarKestSlice};

#[test]
fn lists_have_the_documented_layout() {
    // Four-byte numbers by default, two with the compact format.
    let row = VarKestRow::<str>::from(&["ab", "", "c"]);
    assert_eq!(
        row.as_bytes(),
        [3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, b'a', b'b', b'c']
    );
    let wide = VarKestRow::<str, Index32>::from(&["ab", "", "c"]);
    assert_eq!(wide.as_bytes(), row.as_bytes());
    let compact = VarKestRow::<str, Index16>::from(&["ab", "", "c"]);
    assert_eq!(compact.as_bytes(), [3, 0, 2, 0, 2, 0, b'a', b'b', b'c']);
    assert_eq!(
        VarKestRow::<str>::from(&["x"]).as_bytes(),
        [1, 0, 0, 0, b'x']
    );
    assert_eq!(
        VarKestRow::<str, Index16>::from(&["x"]).as_bytes(),
        [1, 0, b'x']
    );
    assert_eq!(VarKestRow::<str>::new().as_bytes(), [] as [u8; 0]);
    assert_eq!(
        VarKestRow::<str>::from(&Vec::<String>::new()).as_bytes(),
        [] as [u8; 0]
    );
}

#[test]
fn the_validator_checks_count_starts_and_elements() {
    // A bad count or start is the list's own error; a bad element is the element's. The
    // cases are written with the compact format's two-byte numbers.
    type List = VarKestSlice<str, Index16>;
    let list = UleError::parse::<List>();
    let element = UleError::parse::<str>();
    type Case<'a> = (&'a [u8], Result<&'a [&'a str], UleError>);
    let cases: &[Case] = &[
        (&[], Ok(&[])),
        (&[0, 0], Err(list)), // an empty list has one encoding: no bytes
        (&[1], Err(list)),    // count cut short
        (&[1, 0], Ok(&[""])),
        (&[2, 0], Err(list)),       // second start missing
        (&[2, 0, 1, 0], Err(list)), // start past the data
        (&[2, 0, 0, 0], Ok(&["", ""])),
        (&[2, 0, 1, 0, b'a', b'b'], Ok(&["a", "b"])),
        (&[3, 0, 2, 0, 1, 0, b'a', b'b'], Err(list)), // starts decrease
        (&[1, 0, 0xFF], Err(element)),                // element is not UTF-8
        (&[2, 0, 1, 0, 0xC3, 0xA9], Err(element)),    // a character split across elements
        (&[0xFF, 0xFF], Err(list)),                   // huge count, no index
    ];
    for &(bytes, expected) in cases {
        let parsed = List::parse_bytes(bytes);
        match expected {
            Ok(elements) => {
                let slice = parsed.unwrap_or_else(|e| panic!("{bytes:?}: {e}"));
                assert_eq!(slice.iter().collect::<Vec<_>>(), elements, "{bytes:?}");
                assert_eq!(slice.iter().rev().count(), elements.len());
                assert_eq!(slice.len(), elements.len());
            }
            Err(error) => assert_eq!(parsed.unwrap_err(), error, "{bytes:?}"),
        }
    }
}

#[test]
fn a_bad_element_deep_in_nested_lists_reports_its_own_type() {
    let inner = VarKestRow::<KestSlice<char>>::from(&[vec!['a'], vec!['b', 'c']]);
    let outer = VarKestRow::<VarKestSlice<KestSlice<char>>, Index32>::from(&[&*inner, &*inner]);
    let good = outer.as_bytes().to_vec();
    assert!(VarKestSlice::<VarKestSlice<KestSlice<char>>, Index32>::parse_bytes(&good).is_ok());
    // The last char of the last inner list becomes a surrogate.
    let mut bad = good.clone();
    let at = bad.len() - 3;
    bad[at..].copy_from_slice(&[0x00, 0xD8, 0x00]);
    assert_eq!(
        VarKestSlice::<VarKestSlice<KestSlice<char>>, Index32>::parse_bytes(&bad).unwrap_err(),
        UleError::parse::<kestrow::ule::CharULE>()
    );
    // An element whose length is not whole chars: the char type's length error.
    let cut = VarKestRow::<KestSlice<char>>::from(&[vec!['a']]);
    let mut short = cut.as_bytes().to_vec();
    short.pop();
    assert_eq!(
        VarKestSlice::<KestSlice<char>>::parse_bytes(&short).unwrap_err(),
        UleError::length::<kestrow::ule::CharULE>(2)
    );
}

/// Whatever a validator accepts must read back without panicking and re-encode from its
/// elements to exactly the same bytes.
fn check_str_list<F: kestrow::vecs::VarKestFormat>(bytes: &[u8]) -> bool {
    let Ok(slice) = VarKestSlice::<str, F>::parse_bytes(bytes) else {
        return false;
    };
    let elements: Vec<&str> = slice.iter().collect();
    assert_eq!(elements.len(), slice.len());
    // A fold reads the same elements, whole and after a step from each end.
    fn push<'a>(mut all: Vec<&'a str>, e: &'a str) -> Vec<&'a str> {
        all.push(e);
        all
    }
    assert_eq!(slice.iter().fold(Vec::new(), push), elements);
    let mut inner = slice.iter();
    inner.next();
    inner.next_back();
    let inside = elements
        .get(1..elements.len().saturating_sub(1))
        .unwrap_or(&[]);
    assert_eq!(inner.fold(Vec::new(), push), inside);
    assert_eq!(slice.get(elements.len()), None);
    let again = VarKestRow::<str, F>::from_elements(&elements);
    assert_eq!(again.as_bytes(), bytes);
    true
}

#[test]
fn every_short_byte_string_is_rejected_or_reads_back_exactly() {
    let mut accepted = 0;
    for bytes in all_strings(&[0, 1, 2, 3, b'a', 0xC3, 0xA9, 0xFF], native_or_miri(6, 4)) {
        accepted += check_str_list::<Index16>(&bytes) as usize;
        check_str_list::<Index32>(&bytes);
    }
    assert!(
        accepted > native_or_miri(100, 20),
        "the alphabet reaches valid lists ({accepted})"
    );
}

/// A fold walks the elements in blocks; it must call the closure once per element, in
/// order, with each element's own bytes, whatever the length and wherever the iterator
/// already stands. Every list of 0 to 40 elements (several blocks and every remainder),
/// some empty, folded after every number of steps from either end.
fn check_folds<F: kestrow::vecs::VarKestFormat>(max_len: usize) {
    fn push<'a>(mut all: Vec<&'a str>, e: &'a str) -> Vec<&'a str> {
        all.push(e);
        all
    }
    let elements: Vec<String> = (0..max_len)
        .map(|i| match i % 5 {
            3 => String::new(),
            _ => format!("{i}{}", "ab".repeat(i % 4)),
        })
        .collect();
    for len in 0..=max_len {
        let row = VarKestRow::<str, F>::from_elements(&elements[..len]);
        let list = VarKestSlice::<str, F>::parse_bytes(row.as_bytes()).unwrap();
        for front in 0..=len {
            for back in 0..=len - front {
                let mut iter = list.iter();
                for _ in 0..front {
                    iter.next();
                }
                for _ in 0..back {
                    iter.next_back();
                }
                let expected = &elements[front..len - back];
                assert_eq!(
                    iter.fold(Vec::new(), push),
                    expected,
                    "{} of {len} after {front} + {back} steps",
                    F::NAME
                );
            }
        }
        // What users call: folds through adapters.
        let total: usize = list.iter().map(str::len).sum();
        assert_eq!(
            total,
            elements[..len].iter().map(String::len).sum::<usize>()
        );
        let mut seen = 0;
        list.iter().enumerate().for_each(|(i, e)| {
            assert_eq!(e, elements[i], "{len}: element {i}");
            seen += 1;
        });
        assert_eq!(seen, len);
    }
}

#[test]
fn folds_call_the_closure_once_per_element_in_order() {
    check_folds::<Index16>(native_or_miri(40, 18));
    check_folds::<Index32>(native_or_miri(40, 18));
}

#[test]
fn random_byte_strings_are_rejected_or_read_back_exactly() {
    let mut rng = Rng::new(7);
    let (mut nested_ok, mut fixed_ok) = (0, 0);
    for _ in 0..native_or_miri(20_000, 4_000) {
        let bytes = rng.bytes(24);
        check_str_list::<Index16>(&bytes);
        check_str_list::<Index32>(&bytes);
        // Nested lists and fixed-size elements go through the same checks, in the
        // compact format, whose small counts random bytes reach more often.
        type Inner = VarKestSlice<[u8], Index16>;
        if let Ok(nested) = VarKestSlice::<Inner, Index16>::parse_bytes(&bytes) {
            let inner: Vec<Vec<Vec<u8>>> = nested
                .iter()
                .map(|l| l.iter().map(<[u8]>::to_vec).collect())
                .collect();
            let rows: Vec<VarKestRow<[u8], Index16>> = inner.iter().map(VarKestRow::from).collect();
            assert_eq!(
                VarKestRow::<Inner, Index16>::from(&rows).as_bytes(),
                &bytes[..]
            );
            nested_ok += !bytes.is_empty() as usize;
        }
        if let Ok(lists) = VarKestSlice::<KestSlice<u16>, Index16>::parse_bytes(&bytes) {
            let values: Vec<Vec<u16>> = lists.iter().map(KestSlice::to_vec).collect();
            assert_eq!(
                VarKestRow::<KestSlice<u16>, Index16>::from(&values).as_bytes(),
                &bytes[..]
            );
            fixed_ok += !bytes.is_empty() as usize;
        }
    }
    assert!(
        // Random bytes form a nested list once in many thousand tries.
        (nested_ok > 0 || cfg!(miri)) && fixed_ok > native_or_miri(10, 2),
        "{nested_ok} nested, {fixed_ok} fixed-size accepted"
    );
}

#[test]
fn mutated_nested_lists_are_rejected_or_read_back_exactly() {
    // Random bytes rarely form a nested list; start from valid ones and damage them.
    let mut rng = Rng::new(11);
    let mut accepted = 0;
    for _ in 0..native_or_miri(3_000, 300) {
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
    assert!(accepted > native_or_miri(100, 20), "{accepted}");
}

#[test]
fn rows_borrow_parsed_bytes_and_own_built_ones() {
    let bytes = [2, 0, 0, 0, 1, 0, 0, 0, b'x', b'y'];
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
#[cfg_attr(miri, ignore = "tens of thousands of values: hours under Miri")]
fn counts_and_element_starts_must_fit_the_index_format() {
    let big = "z".repeat(70_000);
    let edge = "z".repeat(65_535);
    let empties = |n: usize| vec![""; n];
    // (what, elements, whether two index bytes hold them)
    let cases: Vec<(&str, Vec<&str>, bool)> = vec![
        ("one element needs no stored start", vec![&big], true),
        ("a start at 65535 fits", vec![&edge, "end"], true),
        ("a start past 65535", vec![&big, "end"], false),
        ("65535 elements", empties(65_535), true),
        ("65536 elements", empties(65_536), false),
    ];
    for (what, elements, fits) in cases {
        let data_len: usize = elements.iter().map(|e| e.len()).sum();
        match VarKestRow::<str, Index16>::try_from_elements(&elements) {
            Ok(row) => {
                assert!(fits, "{what}: accepted");
                assert_eq!(row.len(), elements.len(), "{what}");
                assert_eq!(row.iter().next_back(), elements.last().copied(), "{what}");
            }
            Err(e) => {
                assert!(!fits, "{what}: {e}");
                assert_eq!(
                    (e.count(), e.data_len()),
                    (Some(elements.len()), Some(data_len))
                );
                assert_eq!(e.format_name(), "Index16");
                assert!(!e.is_fields());
                assert_eq!(
                    e.to_string(),
                    format!(
                        "{} elements of {data_len} bytes do not fit the index format Index16",
                        elements.len()
                    )
                );
                // The panicking constructor says the same, and how to widen the index.
                let panic =
                    std::panic::catch_unwind(|| VarKestRow::<str, Index16>::from(&elements[..]))
                        .expect_err(what);
                let message = panic.downcast_ref::<String>().expect("a formatted message");
                assert!(message.starts_with(&format!("{e}: ")), "{message}");
                assert!(
                    message.contains("VarKestRow<T, kestrow::vecs::Index32>"),
                    "{message}"
                );
            }
        }
        // Four bytes, the default, hold all of them.
        let wide = VarKestRow::<str>::try_from_elements(&elements).unwrap();
        assert_eq!(
            wide.get(elements.len() - 1),
            elements.last().copied(),
            "{what}"
        );
    }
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

/// Bytes whose validations this thread counts.
#[repr(transparent)]
struct Counted([u8]);

thread_local! {
    static VALIDATIONS: std::cell::Cell<usize> = const { std::cell::Cell::new(0) };
}

fn validations() -> usize {
    VALIDATIONS.with(std::cell::Cell::get)
}

// SAFETY: a transparent wrapper around `[u8]` that accepts every byte string.
unsafe impl VarULE for Counted {
    fn validate_bytes(_bytes: &[u8]) -> Result<(), UleError> {
        VALIDATIONS.with(|v| v.set(v.get() + 1));
        Ok(())
    }

    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: `Counted` is a transparent wrapper around `[u8]`.
        unsafe { &*(bytes as *const [u8] as *const Counted) }
    }
}

#[test]
fn elements_are_validated_once_when_parsed_and_never_when_read() {
    let n = 500;
    let raw: Vec<Vec<u8>> = (0..n).map(|i| vec![i as u8; i % 4]).collect();
    let elements: Vec<&Counted> = raw
        .iter()
        .map(|bytes| Counted::parse_bytes(bytes).unwrap())
        .collect();
    let row = VarKestRow::<Counted>::from_elements(&elements);

    let before = validations();
    let list = VarKestSlice::<Counted>::parse_bytes(row.as_bytes()).unwrap();
    assert_eq!(validations() - before, n, "one validation per element");

    let before = validations();
    for (i, expected) in raw.iter().enumerate() {
        assert_eq!(list.get(i).map(|c| &c.0), Some(&expected[..]));
    }
    assert_eq!(
        list.iter().map(|c| c.0.len()).sum::<usize>(),
        row.as_bytes().len() - 4 * n
    );
    let _copy = VarKestRow::from_var_kest_slice(list).into_owned();
    assert_eq!(validations(), before, "reading validates nothing");
}
