//! Tokens survive the round trip through the engine unchanged: raw
//! identifiers, lifetimes, every literal form, invisible groups made by
//! `macro_rules!`, and nesting close to the engine's limit. Each item below
//! is re-emitted by the attribute macro, so a token rebuilt wrongly would
//! stop this file from compiling or change what it computes.

/// A type written as a macro call, so that arbitrary tokens can stand in a
/// field type and reach the macro's output as written.
macro_rules! ty_of {
    (u32; $($ignored:tt)*) => {
        u32
    };
    (char; $($ignored:tt)*) => {
        char
    };
}

fn round_trip<T: kestrow::ule::AsULE>(value: T) -> T {
    <T as kestrow::ule::AsULE>::from_unaligned(<T as kestrow::ule::AsULE>::to_unaligned(value))
}

mod raw_identifiers {
    #[kestrow_derive::make_ule(KeywordsULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct r#Keywords {
        pub r#type: u8,
        pub r#fn: u32,
        pub r#match: char,
    }

    // The shortest raw identifier: one letter after `r#`.
    #[kestrow_derive::make_ule(OneLetterULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct OneLetter {
        pub r#a: u8,
    }

    #[test]
    fn one_letter_raw_field_round_trips() {
        let value = OneLetter { r#a: 0xA5 };
        assert_eq!(super::round_trip(value), value);
        assert_eq!(core::mem::size_of::<OneLetterULE>(), 1);
    }

    #[test]
    fn fields_named_by_keywords_round_trip() {
        let value = Keywords {
            r#type: 7,
            r#fn: 0x0102_0304,
            r#match: 'é',
        };
        assert_eq!(super::round_trip(value), value);
        assert_eq!(core::mem::size_of::<KeywordsULE>(), 1 + 4 + 3);
    }
}

mod literals {
    #[kestrow_derive::make_ule(LiteralsULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[doc = r#"A "raw" doc string."#]
    #[doc = "An escaped one: \" \\ \n \u{e9}."]
    /// A doc comment with "quotes", a \ backslash and \t as text.
    /** A block doc comment, "quoted" too. */
    pub struct Literals {
        /// A field's doc comment with "quotes".
        pub strings: ty_of!(u32; "s" r#"raw "quoted""# b"bytes\xff" br"raw bytes" c"c str" cr"raw c"),
        pub chars: ty_of!(char; 'c' '\'' '\u{10FFFF}' b'b' b'\x00'),
        pub numbers: ty_of!(u32; 1u8 0x1F_u32 0o7 0b1 1.5e3f64 2. -1 -2.5 1_000),
        pub lifetimes: ty_of!(u32; 'a 'static &'a mut 'b),
        pub punctuation: ty_of!(char; :: -> => == != >>= <<= ..= ... # $ @ ? ~),
    }

    #[test]
    fn item_with_every_literal_form_round_trips() {
        let value = Literals {
            strings: u32::MAX,
            chars: '\u{10FFFF}',
            numbers: 1,
            lifetimes: 2,
            punctuation: 'x',
        };
        assert_eq!(super::round_trip(value), value);
    }

    /// Discriminants in every radix and with suffixes; the companion accepts
    /// exactly the bytes 0 to 4.
    #[kestrow_derive::make_ule(DigitULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[repr(u8)]
    pub enum Digit {
        Zero = 0x0,
        One = 0b1,
        Two = 0o2,
        Three = 3u8,
        Four = 4_u8,
    }

    #[test]
    fn discriminant_literals_keep_their_values() {
        for (byte, digit) in [
            (0, Digit::Zero),
            (1, Digit::One),
            (2, Digit::Two),
            (3, Digit::Three),
            (4, Digit::Four),
        ] {
            assert_eq!(Digit::new_from_u8(byte), Some(digit));
            assert_eq!(digit as u8, byte);
        }
        assert_eq!(Digit::new_from_u8(5), None);
        let bytes = [0u8, 4, 2];
        let parsed = <DigitULE as kestrow::ule::ULE>::parse_bytes_to_slice(&bytes).unwrap();
        assert_eq!(parsed.len(), 3);
        assert!(<DigitULE as kestrow::ule::ULE>::parse_bytes_to_slice(&[0, 5]).is_err());
    }
}

// Macro calls in the field types of a variable-size record, one of them in
// a list's element: each is expanded once, and the record reads back as
// written.
mod macro_types_in_records {
    use kestrow::KestRow;
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(ScoresULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Scores<'a> {
        pub id: ty_of!(u32; 'a),
        pub name: Cow<'a, str>,
        pub values: KestRow<'a, ty_of!(u32; values)>,
        pub grade: ty_of!(char;),
    }

    #[test]
    fn record_with_macro_types_round_trips() {
        let value = Scores {
            id: 7,
            name: "seven".into(),
            values: KestRow::from(&[1, 2, 3][..]),
            grade: 'A',
        };
        let boxed: Box<ScoresULE> = kestrow::ule::encode_varule_to_box(&value);
        assert_eq!(Scores::from(&*boxed), value);
        assert_eq!(boxed.values().len(), 3);
    }
}

mod invisible_groups {
    // `$t:ty` reaches the macro as a type in an invisible group.
    macro_rules! make_wrapped {
        ($name:ident, $ule:ident, $t:ty, $u:ty) => {
            #[kestrow_derive::make_ule($ule)]
            #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
            pub struct $name {
                pub a: $t,
                pub b: $u,
            }
        };
    }

    make_wrapped!(Wrapped, WrappedULE, u32, char);

    #[test]
    fn fields_from_macro_fragments_round_trip() {
        let value = Wrapped { a: 5, b: 'z' };
        assert_eq!(super::round_trip(value), value);
    }
}

mod deep_but_legal {
    // 200 levels of parentheses inside a field type: within the engine's
    // nesting limit, so this expands like any other struct.
    #[kestrow_derive::make_ule(DeepULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Deep {
        pub a: ty_of!(u32;
            ((((((((((((((((((((((((((((((((((((((((((((((((((
            ((((((((((((((((((((((((((((((((((((((((((((((((((
            ((((((((((((((((((((((((((((((((((((((((((((((((((
            ((((((((((((((((((((((((((((((((((((((((((((((((((
            ))))))))))))))))))))))))))))))))))))))))))))))))))
            ))))))))))))))))))))))))))))))))))))))))))))))))))
            ))))))))))))))))))))))))))))))))))))))))))))))))))
            ))))))))))))))))))))))))))))))))))))))))))))))))))
        ),
    }

    #[test]
    fn nesting_within_the_limit_expands() {
        let value = Deep { a: 9 };
        assert_eq!(super::round_trip(value), value);
    }
}
