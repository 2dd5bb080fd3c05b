//! `MultiFieldsULE`: index layout and validation, writing fields, reading them back.

mod common;

use common::{all_strings, native_or_miri, Rng};
use kestrow::ule::{MultiFieldsULE, UleError};
use kestrow::vecs::{Index16, Index32};
use kestrow::KestSlice;

type Three = MultiFieldsULE<3, Index16>;

/// Encodes three fields the way generated code does.
fn encode_three(a: &str, b: &[u8], c: &[u16]) -> Vec<u8> {
    let lengths = [a.len(), b.len(), c.len() * 2];
    let mut out = vec![0xEE; Three::compute_encoded_len_for(lengths)];
    let multi = Three::new_from_lengths_partially_initialized(lengths, &mut out);
    unsafe {
        multi.set_field_at::<str, str>(0, a);
        multi.set_field_at::<[u8], [u8]>(1, b);
        multi.set_field_at::<KestSlice<u16>, [u16]>(2, c);
    }
    out
}

/// Validates all three fields as generated code does and reads them.
fn decode_three(bytes: &[u8]) -> Result<(String, Vec<u8>, Vec<u16>), UleError> {
    let multi = Three::parse_bytes(bytes)?;
    unsafe {
        multi.validate_field::<str>(0)?;
        multi.validate_field::<[u8]>(1)?;
        multi.validate_field::<KestSlice<u16>>(2)?;
        Ok((
            multi.get_field::<str>(0).to_owned(),
            multi.get_field::<[u8]>(1).to_vec(),
            multi.get_field::<KestSlice<u16>>(2).to_vec(),
        ))
    }
}

#[test]
fn fields_are_stored_behind_their_starts() {
    let bytes = encode_three("ab", &[9], &[0x0102]);
    // Starts of fields 1 and 2 (2 and 3), then the data.
    assert_eq!(bytes, [2, 0, 3, 0, b'a', b'b', 9, 2, 1]);
    assert_eq!(
        decode_three(&bytes).unwrap(),
        ("ab".into(), vec![9], vec![0x0102])
    );
    let empty = encode_three("", &[], &[]);
    assert_eq!(empty, [0, 0, 0, 0]);
    assert_eq!(
        decode_three(&empty).unwrap(),
        (String::new(), vec![], vec![])
    );

    let wide = MultiFieldsULE::<2, Index32>::compute_encoded_len_for([1, 1]);
    assert_eq!(wide, 4 + 2);
    assert_eq!(
        MultiFieldsULE::<1, Index16>::compute_encoded_len_for([5]),
        5
    );
}

#[test]
fn the_index_check_rejects_bad_starts_and_fields_are_checked_separately() {
    let cases: &[(&[u8], bool)] = &[
        (&[], false), // index cut short
        (&[0, 0, 0], false),
        (&[0, 0, 0, 0], true),        // three empty fields
        (&[1, 0, 0, 0, b'x'], false), // starts decrease
        (&[0, 0, 2, 0, b'x'], false), // start past the data
        (&[1, 0, 1, 0, b'x'], true),
    ];
    for &(bytes, ok) in cases {
        assert_eq!(Three::parse_bytes(bytes).is_ok(), ok, "{bytes:?}");
        if !ok {
            assert_eq!(
                Three::parse_bytes(bytes).unwrap_err(),
                UleError::parse::<Three>()
            );
        }
    }
    // A well-formed index whose fields are not valid for their types.
    assert_eq!(
        decode_three(&[1, 0, 1, 0, 0xFF]).unwrap_err(),
        UleError::parse::<str>()
    );
    assert_eq!(
        decode_three(&[0, 0, 0, 0, 1]).unwrap_err(),
        UleError::length::<kestrow::ule::U16ULE>(1)
    );
}

fn check(bytes: &[u8]) -> bool {
    let Ok((a, b, c)) = decode_three(bytes) else {
        return false;
    };
    assert_eq!(encode_three(&a, &b, &c), bytes);
    true
}

#[test]
fn every_short_byte_string_is_rejected_or_reads_back_exactly() {
    let accepted = all_strings(&[0, 1, 2, 4, b'a', 0xFF], native_or_miri(7, 5))
        .iter()
        .filter(|b| check(b))
        .count();
    assert!(accepted > native_or_miri(50, 10), "{accepted}");
}

#[test]
fn random_byte_strings_are_rejected_or_read_back_exactly() {
    let mut rng = Rng::new(3);
    for _ in 0..native_or_miri(20_000, 1_000) {
        check(&rng.bytes(20));
    }
}

#[test]
fn zero_and_one_fields_need_no_index() {
    type None0 = MultiFieldsULE<0, Index16>;
    assert_eq!(None0::compute_encoded_len_for([]), 0);
    assert!(None0::parse_bytes(&[]).is_ok());
    assert!(None0::parse_bytes(&[0]).is_err());
    type One = MultiFieldsULE<1, Index16>;
    let one = One::parse_bytes(b"whole").unwrap();
    unsafe {
        one.validate_field::<str>(0).unwrap();
        assert_eq!(one.get_field::<str>(0), "whole");
    }
}

#[test]
fn misuse_panics_instead_of_writing_out_of_bounds() {
    type Attempt = Box<dyn Fn() + std::panic::RefUnwindSafe>;
    let attempts: Vec<(&str, Attempt)> = vec![
        (
            "wrong buffer length",
            Box::new(|| {
                let mut out = vec![0; 3];
                Three::new_from_lengths_partially_initialized([1, 1, 1], &mut out);
            }),
        ),
        (
            "value longer than its field",
            Box::new(|| {
                let mut out = vec![0; Three::compute_encoded_len_for([1, 1, 2])];
                let multi = Three::new_from_lengths_partially_initialized([1, 1, 2], &mut out);
                unsafe { multi.set_field_at::<str, str>(0, "too long") };
            }),
        ),
        (
            "field index out of range",
            Box::new(|| {
                let bytes = [0, 0, 0, 0];
                let multi = Three::parse_bytes(&bytes).unwrap();
                let _ = unsafe { multi.validate_field::<str>(3) };
            }),
        ),
        (
            "start does not fit the format",
            Box::new(|| {
                let mut out = vec![0; 70_004];
                Three::new_from_lengths_partially_initialized([70_000, 0, 0], &mut out);
            }),
        ),
    ];
    for (what, attempt) in attempts {
        assert!(std::panic::catch_unwind(&*attempt).is_err(), "{what}");
    }
}

#[test]
fn field_starts_past_the_index_format_have_no_length() {
    // (lengths, whether two index bytes hold their starts)
    let cases: [([usize; 3], bool); 5] = [
        ([0, 0, 70_000], true),
        ([65_535, 0, 0], true),
        ([65_000, 535, 9], true),
        ([65_536, 0, 0], false),
        ([65_000, 536, 0], false),
    ];
    for (lengths, fits) in cases {
        let narrow = Three::try_compute_encoded_len_for(lengths);
        let wide = MultiFieldsULE::<3, Index32>::try_compute_encoded_len_for(lengths);
        let data: usize = lengths.iter().sum();
        assert_eq!(wide, Ok(8 + data), "{lengths:?}");
        match narrow {
            Ok(len) => {
                assert!(fits, "{lengths:?}");
                assert_eq!(len, 4 + data);
                assert_eq!(Three::compute_encoded_len_for(lengths), len);
            }
            Err(error) => {
                assert!(!fits, "{lengths:?}");
                assert!(error.is_fields());
                assert_eq!(
                    error.to_string(),
                    format!("3 fields of {data} bytes do not fit the index format Index16")
                );
                // The length that encoders return is one no buffer has.
                assert!(Three::compute_encoded_len_for(lengths) > isize::MAX as usize);
                let mut out = vec![0; 4 + data];
                let panic = std::panic::catch_unwind(move || {
                    Three::new_from_lengths_partially_initialized(lengths, &mut out);
                })
                .expect_err("no index can be written");
                let message = panic.downcast_ref::<String>().expect("a formatted message");
                assert!(message.starts_with(&format!("{error}: ")), "{message}");
                assert!(
                    message.contains("#[kestrow::format(kestrow::vecs::Index32)]"),
                    "{message}"
                );
            }
        }
    }
    // A field that reports it has no encoding makes the whole set fail, in either format.
    let unencodable = Three::compute_encoded_len_for([65_536, 0, 0]);
    let nested = MultiFieldsULE::<3, Index32>::try_compute_encoded_len_for([1, unencodable, 1]);
    let error = nested.unwrap_err();
    assert!(error.is_fields() && error.count().is_none());
    assert_eq!(error.format_name(), "Index16");
}
