//! `#[derive(ULE)]` on hand-laid-out structs: the generated validator is run on
//! real bytes, good and bad, and accepted bytes are read back in place.

mod packed {
    /// Nine bytes: one per field kind whose validator rejects something
    /// (`bool`, `CharULE`) and two that accept every pattern.
    #[derive(Copy, Clone, kestrow_derive::ULE)]
    #[repr(C, packed)]
    pub struct Sample {
        pub flag: bool,
        pub letter: kestrow::ule::CharULE,
        pub count: kestrow::ule::U32ULE,
        pub small: u8,
    }

    pub const SIZE: usize = 9;

    pub fn encode(flag: bool, letter: char, count: u32, small: u8) -> Vec<u8> {
        let mut out = vec![flag as u8];
        let c = (letter as u32).to_le_bytes();
        out.extend_from_slice(&c[..3]);
        out.extend_from_slice(&count.to_le_bytes());
        out.push(small);
        out
    }

    fn values() -> Vec<(bool, char, u32, u8)> {
        vec![
            (true, 'a', 1, 2),
            (false, '\u{10FFFF}', u32::MAX, 255),
            (true, 'é', 0x0102_0304, 0),
            (false, '\0', 7, 9),
        ]
    }

    fn encode_all(values: &[(bool, char, u32, u8)]) -> Vec<u8> {
        values
            .iter()
            .flat_map(|&(f, l, c, s)| encode(f, l, c, s))
            .collect()
    }

    fn validate(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        <Sample as kestrow::ule::ULE>::validate_bytes(bytes)
    }

    #[test]
    fn good_bytes_read_back_field_by_field() {
        assert_eq!(core::mem::size_of::<Sample>(), SIZE);
        let values = values();
        let bytes = encode_all(&values);
        let slice = <Sample as kestrow::ule::ULE>::parse_bytes_to_slice(&bytes).unwrap();
        assert_eq!(slice.len(), values.len());
        for (element, &(flag, letter, count, small)) in slice.iter().zip(&values) {
            let element = *element;
            assert_eq!(element.flag, flag);
            assert_eq!(element.letter.get(), letter);
            assert_eq!(element.count.get(), count);
            assert_eq!(element.small, small);
        }
        assert_eq!(
            <Sample as kestrow::ule::ULE>::slice_as_bytes(slice),
            &bytes[..]
        );
    }

    #[test]
    fn empty_slice_is_accepted() {
        assert_eq!(validate(&[]), Ok(()));
        let slice = <Sample as kestrow::ule::ULE>::parse_bytes_to_slice(&[]).unwrap();
        assert!(slice.is_empty());
    }

    #[test]
    fn a_bad_field_in_any_element_is_rejected_with_its_types_error() {
        let values = values();
        let char_error = kestrow::ule::UleError::parse::<kestrow::ule::CharULE>();
        let bool_error = kestrow::ule::UleError::parse::<bool>();
        // (element, byte within the element, bad value, expected error)
        let cases = [
            (2, 1, [0x00, 0xD8, 0x00], char_error), // a surrogate in the third element
            (3, 1, [0x00, 0x00, 0x11], char_error), // above 0x10FFFF in the last one
            (0, 1, [0xFF, 0xFF, 0xFF], char_error),
            (1, 0, [2, 0, 0], bool_error),
            (3, 0, [0xFF, 0, 0], bool_error),
        ];
        for (element, at, bad, expected) in cases {
            let mut bytes = encode_all(&values);
            let start = element * SIZE + at;
            let width = if at == 0 { 1 } else { 3 };
            bytes[start..start + width].copy_from_slice(&bad[..width]);
            assert_eq!(
                validate(&bytes),
                Err(expected),
                "element {element}, byte {at}"
            );
            assert!(<Sample as kestrow::ule::ULE>::parse_bytes_to_slice(&bytes).is_err());
        }
    }

    #[test]
    fn every_bool_byte_is_checked() {
        for b in 0..=255u8 {
            let mut bytes = encode_all(&values());
            bytes[2 * SIZE] = b;
            assert_eq!(validate(&bytes).is_ok(), b <= 1, "byte {b}");
        }
    }

    #[test]
    fn a_length_that_is_not_a_multiple_is_rejected_first() {
        let mut bytes = encode_all(&values());
        // The first element's `char` is bad too, but the length is reported.
        bytes[1..4].copy_from_slice(&[0x00, 0xD8, 0x00]);
        for len in [1, SIZE - 1, SIZE + 1, 2 * SIZE + 5, bytes.len() - 1] {
            assert_eq!(
                validate(&bytes[..len]),
                Err(kestrow::ule::UleError::length::<Sample>(len)),
                "length {len}"
            );
        }
    }
}

mod transparent {
    #[derive(Copy, Clone, kestrow_derive::ULE)]
    #[repr(transparent)]
    pub struct Letter(pub kestrow::ule::CharULE);

    #[test]
    fn validates_through_the_one_field() {
        let validate = <Letter as kestrow::ule::ULE>::validate_bytes;
        assert_eq!(validate(&[0x41, 0, 0, 0xE9, 0, 0]), Ok(()));
        assert_eq!(
            validate(&[0x41, 0, 0, 0x00, 0xDC, 0x00]),
            Err(kestrow::ule::UleError::parse::<kestrow::ule::CharULE>())
        );
        assert_eq!(
            validate(&[0x41, 0, 0, 0]),
            Err(kestrow::ule::UleError::length::<Letter>(4))
        );
        let slice =
            <Letter as kestrow::ule::ULE>::parse_bytes_to_slice(&[0x41, 0, 0, 0xE9, 0, 0]).unwrap();
        assert_eq!(slice[0].0.get(), 'A');
        assert_eq!(slice[1].0.get(), 'é');
    }
}

mod nested_and_tuple {
    /// A tuple struct holding another derived struct: the inner validator is
    /// handed exactly the inner field's bytes of each element.
    #[derive(Copy, Clone, kestrow_derive::ULE)]
    #[repr(C, packed)]
    pub struct Pair(
        pub kestrow::ule::U16ULE,
        pub super::transparent::Letter,
        pub bool,
    );

    /// A where clause alone is not a generic parameter list.
    #[derive(Copy, Clone, kestrow_derive::ULE)]
    #[repr(C, packed)]
    pub struct Bounded
    where
        u8: Copy,
    {
        pub a: u8,
        pub b: kestrow::ule::I64ULE,
    }

    #[test]
    fn tuple_struct_with_a_derived_field() {
        let good = [0x34, 0x12, 0x41, 0, 0, 1, 0xFF, 0xFF, 0xE9, 0, 0, 0];
        let slice = <Pair as kestrow::ule::ULE>::parse_bytes_to_slice(&good).unwrap();
        assert_eq!(slice.len(), 2);
        let (first, second) = (slice[0], slice[1]);
        assert_eq!(
            (first.0.get(), first.1 .0.get(), first.2),
            (0x1234, 'A', true)
        );
        assert_eq!(
            (second.0.get(), second.1 .0.get(), second.2),
            (0xFFFF, 'é', false)
        );

        let mut bad = good;
        bad[8..11].copy_from_slice(&[0x00, 0xD8, 0x00]);
        assert_eq!(
            <Pair as kestrow::ule::ULE>::validate_bytes(&bad),
            Err(kestrow::ule::UleError::parse::<kestrow::ule::CharULE>())
        );
        assert_eq!(
            <Pair as kestrow::ule::ULE>::validate_bytes(&good[..7]),
            Err(kestrow::ule::UleError::length::<Pair>(7))
        );
    }

    #[test]
    fn where_clause_struct() {
        let bytes = [7, 1, 0, 0, 0, 0, 0, 0, 0x80];
        let slice = <Bounded as kestrow::ule::ULE>::parse_bytes_to_slice(&bytes).unwrap();
        let element = slice[0];
        assert_eq!(element.a, 7);
        assert_eq!(element.b.get(), i64::MIN + 1);
    }
}
