//! The fixed-size unaligned types: conversions, validation and the error type.

mod common;

use kestrow::ule::{AsULE, CharULE, UleError, UleErrorKind, I32ULE, U16ULE, U32ULE, ULE};

/// Converts `value` to its unaligned form, checks its bytes, reads the bytes back and
/// checks that the value survives.
fn round_trip<T>(value: T, expected_bytes: &[u8])
where
    T: AsULE + PartialEq + core::fmt::Debug,
{
    let unaligned = [value.to_unaligned()];
    let bytes = <T::ULE as ULE>::slice_as_bytes(&unaligned);
    assert_eq!(bytes, expected_bytes, "bytes of {value:?}");
    let parsed = <T::ULE as ULE>::parse_bytes_to_slice(bytes).unwrap();
    assert_eq!(parsed.len(), 1);
    assert_eq!(T::from_unaligned(parsed[0]), value);
}

#[test]
fn primitives_round_trip_as_little_endian_bytes() {
    round_trip(0xABu8, &[0xAB]);
    round_trip(-2i8, &[0xFE]);
    round_trip(true, &[1]);
    round_trip(false, &[0]);
    round_trip(0x1234u16, &[0x34, 0x12]);
    round_trip(0x1234_5678u32, &[0x78, 0x56, 0x34, 0x12]);
    round_trip(
        u64::MAX - 1,
        &[0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF],
    );
    round_trip(
        1u128 << 120,
        &[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1],
    );
    round_trip(-1i16, &[0xFF, 0xFF]);
    round_trip(i32::MIN, &[0, 0, 0, 0x80]);
    round_trip(-3i64, &[0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF]);
    round_trip(i128::MIN + 1, &{
        let mut b = [0u8; 16];
        b[0] = 1;
        b[15] = 0x80;
        b
    });
    round_trip('a', &[0x61, 0, 0]);
    round_trip('\u{10FFFF}', &[0xFF, 0xFF, 0x10]);
    round_trip('€', &[0xAC, 0x20, 0]);
}

#[test]
fn unaligned_types_have_alignment_one_and_exact_size() {
    assert_eq!(core::mem::align_of::<U32ULE>(), 1);
    assert_eq!(core::mem::size_of::<U32ULE>(), 4);
    assert_eq!(core::mem::align_of::<kestrow::ule::I128ULE>(), 1);
    assert_eq!(core::mem::size_of::<CharULE>(), 3);
}

#[test]
fn bool_accepts_only_zero_and_one() {
    for b in 0..=255u8 {
        let result = bool::validate_bytes(&[1, b, 0]);
        assert_eq!(result.is_ok(), b <= 1, "byte {b}");
    }
    assert_eq!(bool::validate_bytes(&[2]), Err(UleError::parse::<bool>()));
}

#[test]
fn char_rejects_surrogates_and_values_past_the_last_scalar() {
    let cases: &[(u32, bool)] = &[
        (0, true),
        (0xD7FF, true),
        (0xD800, false),
        (0xDBFF, false),
        (0xDFFF, false),
        (0xE000, true),
        (0x10FFFF, true),
        (0x110000, false),
        (0xFFFFFF, false),
    ];
    for &(scalar, valid) in cases {
        let b = scalar.to_le_bytes();
        let result = CharULE::validate_bytes(&[b'x', 0, 0, b[0], b[1], b[2]]);
        assert_eq!(result.is_ok(), valid, "scalar {scalar:#x}");
        if !valid {
            assert_eq!(result, Err(UleError::parse::<CharULE>()));
        }
    }
}

#[test]
fn every_three_byte_pattern_reads_back_as_a_char_when_accepted() {
    // Exhaustive over the two bytes that decide validity; the low byte never does. Under
    // Miri, the high bytes around the last scalar value and the top one.
    for hi in (0..=255u8).filter(|hi| !cfg!(miri) || *hi <= 0x11 || *hi == 0xFF) {
        for mid in 0..=255u8 {
            let bytes = [0x41, mid, hi];
            let scalar = u32::from_le_bytes([0x41, mid, hi, 0]);
            match CharULE::parse_bytes_to_slice(&bytes) {
                Ok(slice) => {
                    assert_eq!(slice[0].get() as u32, scalar);
                    assert_eq!(CharULE::slice_as_bytes(slice), &bytes);
                }
                Err(_) => assert!(char::from_u32(scalar).is_none(), "{scalar:#x}"),
            }
        }
    }
}

#[test]
fn lengths_that_are_not_whole_elements_are_rejected() {
    for len in 0..=9 {
        let bytes = vec![0u8; len];
        let expect_ok = len % 4 == 0;
        assert_eq!(
            U32ULE::validate_bytes(&bytes).is_ok(),
            expect_ok,
            "u32, {len}"
        );
        assert_eq!(
            U32ULE::parse_bytes_to_slice(&bytes).map(|s| s.len()),
            if expect_ok {
                Ok(len / 4)
            } else {
                Err(UleError::length::<U32ULE>(len))
            }
        );
        assert_eq!(
            CharULE::validate_bytes(&bytes).is_ok(),
            len % 3 == 0,
            "char, {len}"
        );
        assert_eq!(
            U16ULE::validate_bytes(&bytes).is_ok(),
            len % 2 == 0,
            "u16, {len}"
        );
    }
}

#[test]
fn unaligned_integers_order_by_value_not_by_byte() {
    assert!(U32ULE::new(256) > U32ULE::new(1));
    assert!(I32ULE::new(-1) < I32ULE::new(0));
    let mut values: Vec<U16ULE> = [300u16, 2, 65535, 256]
        .iter()
        .map(|v| v.to_unaligned())
        .collect();
    values.sort();
    let sorted: Vec<u16> = values.into_iter().map(u16::from_unaligned).collect();
    assert_eq!(sorted, [2, 256, 300, 65535]);
    assert!(CharULE::new('b') > CharULE::new('a'));
    assert!(CharULE::new('\u{100}') > CharULE::new('z'));
    // Against plain values too, as a stored field is compared with a constant.
    assert!(U32ULE::new(256) > 255 && U32ULE::new(256) == 256 && U32ULE::new(256) != 1);
    assert!(I32ULE::new(-1) < 0 && I32ULE::new(-1) == -1);
    assert_eq!(u32::from(U32ULE::new(70_000)), 70_000);
    assert!(CharULE::new('é') == 'é' && char::from(CharULE::new('é')) == 'é');
}

#[test]
fn slices_read_in_place_at_any_address() {
    // An odd offset into the buffer: the unaligned types must not care.
    let buf = [0u8, 1, 0, 0, 0, 2, 0, 0, 0];
    let slice = U32ULE::parse_bytes_to_slice(&buf[1..]).unwrap();
    assert_eq!(slice.iter().map(|u| u.get()).collect::<Vec<_>>(), [1, 2]);
    assert_eq!(U32ULE::slice_as_bytes(slice).as_ptr(), buf[1..].as_ptr());
}

#[test]
fn errors_name_the_type_and_the_problem() {
    let length = UleError::length::<U32ULE>(7);
    assert_eq!(length.kind(), UleErrorKind::Length { len: 7 });
    assert!(length.type_name().ends_with("U32ULE"));
    let text = length.to_string();
    assert!(
        text.contains('7') && text.contains("U32ULE") && text.contains("length"),
        "{text}"
    );

    let parse = UleError::parse::<str>();
    assert_eq!(parse.kind(), UleErrorKind::Parse);
    assert_eq!(parse.to_string(), "could not parse bytes as type str");

    assert_ne!(UleError::parse::<u8>(), UleError::parse::<i8>());
    assert_ne!(UleError::length::<u8>(1), UleError::length::<u8>(2));
    let boxed: Box<dyn std::error::Error> = Box::new(parse);
    assert_eq!(boxed.to_string(), parse.to_string());
}

mod record {
    #[kestrow_derive::make_ule(LevelULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[repr(u8)]
    pub enum Level {
        Low = 0,
        High = 1,
        Top = 2,
    }

    #[kestrow_derive::make_ule(EntryULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Entry {
        pub id: u32,
        pub flag: bool,
        pub letter: char,
        pub level: Level,
    }
}

/// Slices of records are validated a block of records at a time: a bad field of any
/// record, in a whole block or in the part after the last one, is found with the
/// record's own error, and a length that is not whole records keeps its length error.
#[test]
fn slices_of_records_are_rejected_for_any_bad_record() {
    use kestrow::KestSlice;
    use record::{Entry, EntryULE, Level};

    // Each bad field: its offset in the record, a bad byte, and who rejects it.
    let faults = [
        (4, 2, UleError::parse::<bool>()),
        (7, 0x11, UleError::parse::<CharULE>()),
        (8, 3, UleError::parse::<record::LevelULE>()),
    ];
    // Under Miri, up to two blocks and a part of one.
    for n in [1, 15, 16, 17, 40, 64]
        .into_iter()
        .filter(|n| !cfg!(miri) || *n <= 40)
    {
        let entries: Vec<Entry> = (0..n)
            .map(|i| Entry {
                id: i,
                flag: i % 2 == 0,
                letter: 'λ',
                level: [Level::Low, Level::High, Level::Top][i as usize % 3],
            })
            .collect();
        let unaligned: Vec<EntryULE> = entries.iter().map(|e| e.to_unaligned()).collect();
        let mut bytes = EntryULE::slice_as_bytes(&unaligned).to_vec();
        assert_eq!(
            EntryULE::parse_bytes_to_slice(&bytes).map(|s| s.len()),
            Ok(n as usize)
        );
        assert_eq!(
            KestSlice::<Entry>::parse_bytes(&bytes).unwrap().to_vec(),
            entries
        );
        for at in 0..n as usize {
            for (offset, bad, error) in &faults {
                let byte = 9 * at + offset;
                let good = bytes[byte];
                bytes[byte] = *bad;
                assert_eq!(
                    EntryULE::parse_bytes_to_slice(&bytes).map(|s| s.len()),
                    Err(*error),
                    "{n} records, record {at}, offset {offset}"
                );
                assert_eq!(KestSlice::<Entry>::parse_bytes(&bytes).unwrap_err(), *error);
                bytes[byte] = good;
            }
        }
        for cut in [1, 8] {
            let len = bytes.len() - cut;
            assert_eq!(
                EntryULE::parse_bytes_to_slice(&bytes[..len]).map(|s| s.len()),
                Err(UleError::length::<EntryULE>(len)),
                "{n} records less {cut} bytes"
            );
        }
    }
}
