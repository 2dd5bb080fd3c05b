//! `OptionULE` over payloads of every size its zero check takes apart (one byte to
//! sixteen, and an `Option` of an `Option`): a `None` with any one payload byte set is
//! refused, in a slice alone and at every place of a slice longer than a block, and a
//! `Some` of any payload its type accepts is read back.

use kestrow::ule::{AsULE, OptionULE, U32ULE, ULE};

#[kestrow::make_ule(SevenULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
struct Seven {
    a: u32,
    b: u16,
    c: u8,
}

/// Every byte of the payload under a `None` tag, in one record and at the first,
/// sixteenth, seventeenth and last of forty; then every tag.
fn check_payloads<T>(some: T)
where
    T: AsULE + PartialEq + core::fmt::Debug,
{
    type Opt<T> = OptionULE<<T as AsULE>::ULE>;
    let size = core::mem::size_of::<Opt<T>>();
    let values: Vec<Opt<T>> = (0..40)
        .map(|i| Some(some).filter(|_| i % 3 == 0).to_unaligned())
        .collect();
    let good = Opt::<T>::slice_as_bytes(&values).to_vec();
    let parsed = Opt::<T>::parse_bytes_to_slice(&good).unwrap();
    assert_eq!(Option::<T>::from_unaligned(parsed[0]), Some(some));
    assert_eq!(Option::<T>::from_unaligned(parsed[1]), None);
    for at in 1..size {
        let mut one = vec![0; size];
        one[at] = 0x80;
        assert!(Opt::<T>::validate_bytes(&one).is_err(), "{size}: byte {at}");
        for record in [0, 15, 16, 39] {
            let mut bytes = good.clone();
            bytes[record * size..(record + 1) * size].copy_from_slice(&one);
            assert!(
                Opt::<T>::validate_bytes(&bytes).is_err(),
                "{size}: byte {at} of record {record}"
            );
        }
    }
    for tag in 2..=u8::MAX {
        let mut one = vec![0; size];
        one[0] = tag;
        assert!(Opt::<T>::validate_bytes(&one).is_err(), "{size}: tag {tag}");
    }
}

#[test]
fn every_payload_size_is_checked_whole() {
    check_payloads(0xFFu8);
    check_payloads(0xFFFFu16);
    check_payloads('\u{10FFFF}');
    check_payloads(u32::MAX);
    check_payloads(Seven {
        a: u32::MAX,
        b: 1,
        c: 2,
    });
    check_payloads(u64::MAX);
    check_payloads(Some(u64::MAX));
    check_payloads(i128::MIN);
    // A `Some` accepts every payload of a type that accepts every byte pattern.
    for payload in [[0u8; 4], [0xFF; 4], [1, 2, 3, 4]] {
        let bytes = [&[1][..], &payload].concat();
        let parsed = OptionULE::<U32ULE>::parse_bytes_to_slice(&bytes).unwrap();
        assert_eq!(
            parsed[0].get(),
            Some(U32ULE::from(u32::from_le_bytes(payload)))
        );
    }
}
