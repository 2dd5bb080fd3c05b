//! `KestSlice` and `KestRow`: building, borrowing from bytes, reading and copying.

use kestrow::ule::{UleError, VarULE};
use kestrow::{KestRow, KestSlice};

#[test]
fn a_row_stores_little_endian_values_and_reads_them_back() {
    let row = KestRow::alloc_from_slice(&[1u32, 0x0102_0304, u32::MAX]);
    assert_eq!(row.len(), 3);
    assert!(!row.is_empty());
    assert_eq!(row.get(1), Some(0x0102_0304));
    assert_eq!(row.get(3), None);
    assert_eq!(
        row.iter().rev().collect::<Vec<_>>(),
        [u32::MAX, 0x0102_0304, 1]
    );
    assert_eq!(
        row.as_bytes(),
        [1, 0, 0, 0, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF]
    );
    assert_eq!(format!("{row:?}"), "[1, 16909060, 4294967295]");
    assert!(row.is_owned());
}

#[test]
fn parsing_borrows_the_bytes_and_rejects_bad_ones() {
    let bytes = [0x61, 0, 0, 0x62, 0, 0];
    let row = KestRow::<char>::parse_bytes(&bytes).unwrap();
    assert!(!row.is_owned());
    assert_eq!(row.as_bytes().as_ptr(), bytes.as_ptr());
    assert_eq!(row.to_vec(), ['a', 'b']);

    let cases: &[(&[u8], UleError)] = &[
        (
            &[0x61, 0, 0, 0x62],
            UleError::length::<kestrow::ule::CharULE>(4),
        ),
        (&[0, 0xD8, 0], UleError::parse::<kestrow::ule::CharULE>()),
    ];
    for (bytes, err) in cases {
        assert_eq!(KestRow::<char>::parse_bytes(bytes).unwrap_err(), *err);
    }
    assert_eq!(
        KestRow::<bool>::parse_bytes(&[1, 2]).unwrap_err(),
        UleError::parse::<bool>()
    );
    assert!(KestRow::<u16>::parse_bytes(&[]).unwrap().is_empty());
}

#[test]
fn borrowed_and_owned_rows_compare_by_value() {
    let owned: KestRow<i16> = [-1i16, 2].into_iter().collect();
    let bytes = owned.as_bytes().to_vec();
    let borrowed = KestRow::<i16>::parse_bytes(&bytes).unwrap();
    assert_eq!(owned, borrowed);
    assert_eq!(borrowed, *[-1i16, 2].as_slice());
    assert_ne!(owned, KestRow::alloc_from_slice(&[-1i16]));

    let cloned = borrowed.clone();
    assert!(!cloned.is_owned(), "cloning a borrowed row keeps borrowing");
    let copied = borrowed.clone().into_owned();
    assert!(copied.is_owned());
    assert_eq!(copied, borrowed);
}

#[test]
fn pushing_onto_a_borrowed_row_copies_first() {
    let bytes = [5u8, 6];
    let mut row = KestRow::<u8>::parse_bytes(&bytes).unwrap();
    row.push(7);
    assert_eq!(row.to_vec(), [5, 6, 7]);
    assert_eq!(bytes, [5, 6]);
}

#[test]
fn a_slice_is_a_variable_size_value_of_its_unaligned_bytes() {
    let slice: &KestSlice<u16> = KestSlice::parse_bytes(&[1, 0, 2, 1]).unwrap();
    assert_eq!(slice.to_vec(), [1, 0x0102]);
    assert_eq!(<KestSlice<u16> as VarULE>::as_bytes(slice), [1, 0, 2, 1]);
    assert_eq!(
        <KestSlice<u16> as VarULE>::parse_bytes(&[1]).unwrap_err(),
        UleError::length::<kestrow::ule::U16ULE>(1)
    );
    let boxed: Box<KestSlice<u16>> = VarULE::to_boxed(slice);
    assert_eq!(&*boxed, slice);
    assert!(KestSlice::<u64>::new_empty().is_empty());
    assert_eq!(format!("{:?}", KestSlice::<u64>::new_empty()), "[]");
}
