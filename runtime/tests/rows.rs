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

/// Records of every size that slices read in two overlapping words (5 to 7 and 9 to 15
/// bytes), with a `char` at the end where its bytes meet the second word; and records
/// that slices read whole, whose folds go eight elements per step.
mod odd_sizes {
    #[kestrow_derive::make_ule(Bools8ULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Bools8(
        pub bool,
        pub bool,
        pub bool,
        pub bool,
        pub bool,
        pub bool,
        pub bool,
        pub bool,
    );

    #[kestrow_derive::make_ule(Ints24ULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Ints24(pub u64, pub u32, pub u32, pub u16, pub u16, pub i32);

    #[kestrow_derive::make_ule(FiveULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Five(pub u32, pub bool);

    #[kestrow_derive::make_ule(SixULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Six(pub u16, pub u32);

    #[kestrow_derive::make_ule(SevenULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Seven(pub u32, pub char);

    #[kestrow_derive::make_ule(NineULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Nine(pub u32, pub bool, pub char, pub u8);

    #[kestrow_derive::make_ule(TwelveULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Twelve(pub u64, pub i32);

    #[kestrow_derive::make_ule(FifteenULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Fifteen(pub u64, pub u32, pub char);
}

/// Every element reads back whole: by `iter` both ways and by `get`, from bytes at an odd
/// address that end exactly where the last element does, so a read past an element
/// would take a neighbour's bytes (or the guard byte) into the value.
#[test]
fn elements_of_odd_sizes_read_back_whole() {
    use kestrow::ule::{AsULE, ULE};
    use odd_sizes::*;

    fn check<T: AsULE + PartialEq + core::fmt::Debug + 'static>(values: Vec<T>) {
        let size = core::mem::size_of::<T::ULE>();
        let row: KestRow<T> = values.iter().copied().collect();
        // One guard byte before, 0xFF, so the elements start at an odd offset.
        let mut buffer = vec![0xFF];
        buffer.extend_from_slice(row.as_bytes());
        let slice = KestSlice::<T>::parse_bytes(&buffer[1..]).unwrap();
        assert_eq!(slice.len(), values.len(), "{size}-byte elements");
        assert_eq!(slice.iter().collect::<Vec<_>>(), values, "{size}: iter");
        let mut reversed = values.clone();
        reversed.reverse();
        assert_eq!(
            slice.iter().rev().collect::<Vec<_>>(),
            reversed,
            "{size}: rev"
        );
        for (i, value) in values.iter().enumerate() {
            assert_eq!(slice.get(i), Some(*value), "{size}: get({i})");
        }
        assert_eq!(slice.get(values.len()), None);
        // Folds take short slices (up to 16) one element at a time and longer ones in
        // the compiler's loop or eight at a time with the rest one at a time: every
        // length through three steps of eight past the short ones, whole and after a
        // step from each end, each element once and in order.
        let push = |mut all: Vec<T>, v| {
            all.push(v);
            all
        };
        for len in 0..=values.len() {
            let part = KestSlice::<T>::parse_bytes(&buffer[1..1 + len * size]).unwrap();
            let folded = part.iter().fold(Vec::new(), push);
            assert_eq!(folded, values[..len], "{size}: fold {len}");
            let mut inner = part.iter();
            inner.next();
            inner.next_back();
            let inside = if len >= 2 { &values[1..len - 1] } else { &[] };
            assert_eq!(
                inner.fold(Vec::new(), push),
                inside,
                "{size}: fold in {len}"
            );
        }
        assert_eq!(
            <T::ULE as ULE>::slice_as_bytes(slice.as_ule_slice()),
            row.as_bytes()
        );
    }

    // Values whose bytes differ from one element to the next and from 0xFF.
    let letters = ['a', 'é', '中', '🦀', '\u{10FFFF}', '\0'];
    let n = 41;
    // Three-byte elements, next to bytes that differ.
    check((0..n).map(|i| letters[i as usize % 6]).collect());
    check((0..n).map(|i| Five(0x0403_0201 * i, i % 2 == 1)).collect());
    check((0..n).map(|i| Six(i as u16 * 0x0101, !i)).collect());
    check(
        (0..n)
            .map(|i| Seven(i * 0x0102_0304, letters[i as usize % 6]))
            .collect(),
    );
    check(
        (0..n)
            .map(|i| Nine(!i, i % 3 == 0, letters[i as usize % 6], i as u8))
            .collect(),
    );
    check(
        (0..n)
            .map(|i| Twelve(u64::from(i) << 40 | 0x77, -(i as i32)))
            .collect(),
    );
    check(
        (0..n)
            .map(|i| Fifteen(!u64::from(i), i * 7, letters[i as usize % 6]))
            .collect(),
    );
    // Elements read whole: one byte, four, eight and 24.
    check((0..n).map(|i| i % 3 == 1).collect());
    check((0..n).map(|i| i.wrapping_mul(0x0301_0201)).collect());
    check(
        (0..n)
            .map(|i| {
                Bools8(
                    i % 2 == 0,
                    i % 3 == 0,
                    i % 5 == 0,
                    i % 7 == 0,
                    i & 1 == 1,
                    i & 2 == 2,
                    i & 4 == 4,
                    i & 8 == 8,
                )
            })
            .collect(),
    );
    check(
        (0..n)
            .map(|i| {
                Ints24(
                    !u64::from(i) << 8,
                    i,
                    !i,
                    i as u16,
                    !(i as u16),
                    -(i as i32),
                )
            })
            .collect(),
    );
    // A single element, where both words are the element itself.
    check(vec![Nine(1, true, '🦀', 2)]);
}
