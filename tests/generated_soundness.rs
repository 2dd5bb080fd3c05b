//! Untrusted bytes and safe code around the generated types never produce an
//! invalid value: variants compiled out by `cfg` are not accepted, constants
//! the generated code declares do not change what the user's field types
//! mean, and a companion holding an enum can only hold one of its values.

use kestrow::ule::{AsULE, VarULE, ULE};

mod configured {
    /// Variants kept and dropped by every form of configuration attribute.
    #[kestrow_derive::make_ule(LevelULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum Level {
        A = 0,
        #[cfg(any())]
        B = 1,
        #[cfg(not(any()))]
        C = 2,
        #[cfg_attr(all(), cfg(any()))]
        D = 3,
        #[cfg_attr(any(), cfg(any()))]
        E = 4,
        #[cfg_attr(all(), doc = "kept", cfg(all()))]
        F = 5,
        #[cfg_attr(all(), cfg_attr(all(), cfg(any())))]
        G = 6,
        #[cfg_attr(all(), cfg_attr(any(), cfg(any())))]
        H = 7,
        #[cfg(any())]
        I = 8,
    }

    pub fn new_from_u8(byte: u8) -> Option<Level> {
        Level::new_from_u8(byte)
    }
}

#[test]
fn compiled_out_variants_are_rejected() {
    use configured::{Level, LevelULE};
    // Byte, and the variant it stands for in this configuration.
    let cases = [
        (0, Some(Level::A)),
        (1, None),
        (2, Some(Level::C)),
        (3, None),
        (4, Some(Level::E)),
        (5, Some(Level::F)),
        (6, None),
        (7, Some(Level::H)),
        (8, None),
        (9, None),
        (255, None),
    ];
    for (byte, expected) in cases {
        assert_eq!(
            configured::new_from_u8(byte),
            expected,
            "new_from_u8({byte})"
        );
        let bytes = [byte];
        let parsed = kestrow::KestSlice::<Level>::parse_bytes(&bytes);
        assert_eq!(parsed.is_ok(), expected.is_some(), "parse_bytes([{byte}])");
        if let (Ok(slice), Some(value)) = (parsed, expected) {
            assert_eq!(slice.get(0), Some(value));
        }
        assert_eq!(
            <LevelULE as ULE>::validate_bytes(&[0, byte, 2]).is_ok(),
            expected.is_some()
        );
    }
}

/// One byte whose validator accepts only values below `N`.
#[repr(transparent)]
#[derive(
    Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash, serde::Serialize, serde::Deserialize,
)]
pub struct Below<const N: usize>(u8);

unsafe impl<const N: usize> ULE for Below<N> {
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        match bytes.iter().all(|b| usize::from(*b) < N) {
            true => Ok(()),
            false => Err(kestrow::ule::UleError::parse::<Self>()),
        }
    }
}

impl<const N: usize> AsULE for Below<N> {
    type ULE = Self;
    fn to_unaligned(self) -> Self {
        self
    }
    fn from_unaligned(unaligned: Self) -> Self {
        unaligned
    }
}

/// Field types written with constants named like the ones the validators and
/// encoders declare; each is 2, so every field accepts 0 and 1 and rejects 2.
mod named_like_generated {
    #![allow(non_upper_case_globals)]
    use super::Below;
    use std::borrow::Cow;

    pub const SIZE: usize = 2;
    pub const ZERO: usize = 2;
    pub const SIZE_0: usize = 2;
    pub const SIZE_1: usize = 2;
    pub const OFFSET_0: usize = 2;
    pub const OFFSET_1: usize = 2;
    pub const __IMPL_VarULE_FOR_Prefixed_ULE_SIZE: usize = 2;

    #[derive(kestrow_derive::ULE, Copy, Clone, PartialEq, Eq, Debug)]
    #[repr(C, packed)]
    pub struct Plain {
        pub a: Below<SIZE>,
        pub b: Below<ZERO>,
        pub c: Below<OFFSET_1>,
        pub d: Below<SIZE_0>,
        pub e: Below<OFFSET_0>,
        pub f: Below<SIZE_1>,
    }

    #[kestrow_derive::make_ule(MadeULE)]
    #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Made {
        pub a: Below<SIZE>,
        pub b: Below<ZERO>,
        pub c: Below<OFFSET_1>,
        pub d: Below<SIZE_0>,
        pub e: Below<OFFSET_0>,
        pub f: Below<SIZE_1>,
    }

    #[derive(kestrow_derive::VarULE)]
    #[repr(C, packed)]
    pub struct Prefixed {
        pub a: Below<SIZE>,
        pub b: Below<ZERO>,
        pub c: Below<OFFSET_1>,
        pub d: Below<SIZE_0>,
        pub e: Below<OFFSET_0>,
        pub f: Below<__IMPL_VarULE_FOR_Prefixed_ULE_SIZE>,
        pub tail: [Below<SIZE_1>],
    }

    #[derive(kestrow_derive::VarULE)]
    #[repr(transparent)]
    pub struct TailOnly(pub [Below<ZERO>]);

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Record<'a> {
        pub a: Below<SIZE>,
        pub b: Below<ZERO>,
        pub c: Below<OFFSET_1>,
        pub d: Below<SIZE_0>,
        pub e: Below<OFFSET_0>,
        pub f: Below<SIZE_1>,
        pub tail: Cow<'a, [Below<SIZE>]>,
    }
}

/// Six bytes of 0 with `value` at `position`.
fn six_with(position: usize, value: u8) -> Vec<u8> {
    let mut bytes = vec![0; 6];
    bytes[position] = value;
    bytes
}

#[test]
fn fixed_fields_keep_the_users_constants() {
    use named_like_generated::{Made, MadeULE, Plain};
    for position in 0..6 {
        for (value, valid) in [(1, true), (2, false)] {
            let bytes = six_with(position, value);
            let what = format!("byte {value} at {position}");
            assert_eq!(
                <Plain as ULE>::validate_bytes(&bytes).is_ok(),
                valid,
                "{what}"
            );
            assert_eq!(
                <MadeULE as ULE>::validate_bytes(&bytes).is_ok(),
                valid,
                "{what}"
            );
            if let Ok(row) = kestrow::KestRow::<Made>::parse_bytes(&bytes) {
                let made = row.get(0).unwrap();
                assert_eq!(MadeULE::slice_as_bytes(&[made.to_unaligned()]), &bytes[..]);
            }
        }
    }
}

#[test]
fn variable_size_structs_keep_the_users_constants() {
    use named_like_generated::{Prefixed, Record, RecordULE, TailOnly};
    for position in 0..8 {
        for (value, valid) in [(1, true), (2, false)] {
            let mut bytes = vec![0; 8];
            bytes[position] = value;
            let what = format!("byte {value} at {position}");
            let parsed = Prefixed::parse_bytes(&bytes);
            assert_eq!(parsed.is_ok(), valid, "{what}");
            if let Ok(prefixed) = parsed {
                assert_eq!(prefixed.tail.len(), 2);
                assert_eq!(prefixed.as_bytes(), &bytes[..]);
            }
            assert_eq!(TailOnly::parse_bytes(&bytes).is_ok(), valid, "{what}");
        }
    }

    let below = |n| Below::<2>(n);
    let record = Record {
        a: below(1),
        b: below(0),
        c: below(1),
        d: below(1),
        e: below(0),
        f: below(1),
        tail: vec![below(1), below(0), below(1)].into(),
    };
    let encoded: Box<RecordULE> = kestrow::ule::encode_varule_to_box(&record);
    let bytes = encoded.as_bytes().to_vec();
    assert_eq!(&bytes[..6], &[1, 0, 1, 1, 0, 1]);
    let parsed = RecordULE::parse_bytes(&bytes).unwrap();
    assert_eq!(Record::from(parsed), record);
    for position in 0..bytes.len() {
        let mut bad = bytes.clone();
        bad[position] = 2;
        assert!(
            RecordULE::parse_bytes(&bad).is_err(),
            "byte 2 at {position}"
        );
    }
}

/// The same with the names the validators used to declare as constants, and
/// which they now hold in locals of their own: the user's constants still mean
/// the user's values inside field types. Each is 2.
mod named_like_reserved {
    #![allow(non_upper_case_globals)]
    use super::Below;
    use std::borrow::Cow;

    pub const __KESTROW_SIZE: usize = 2;
    pub const __KESTROW_ZERO: usize = 2;
    pub const __KESTROW_SIZE_0: usize = 2;
    pub const __KESTROW_SIZE_1: usize = 2;
    pub const __KESTROW_OFFSET_0: usize = 2;
    pub const __KESTROW_OFFSET_1: usize = 2;
    pub const __KESTROW_PREFIX_SIZE: usize = 2;

    #[derive(kestrow_derive::ULE, Copy, Clone, PartialEq, Eq, Debug)]
    #[repr(C, packed)]
    pub struct Plain {
        pub a: Below<__KESTROW_SIZE>,
        pub b: Below<__KESTROW_ZERO>,
        pub c: Below<__KESTROW_OFFSET_1>,
        pub d: Below<__KESTROW_SIZE_0>,
        pub e: Below<__KESTROW_OFFSET_0>,
        pub f: Below<__KESTROW_SIZE_1>,
    }

    #[kestrow_derive::make_ule(MadeULE)]
    #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Made {
        pub a: Below<__KESTROW_SIZE>,
        pub b: Below<__KESTROW_ZERO>,
        pub c: Below<__KESTROW_OFFSET_1>,
        pub d: Below<__KESTROW_SIZE_0>,
        pub e: Below<__KESTROW_OFFSET_0>,
        pub f: Below<__KESTROW_PREFIX_SIZE>,
    }

    #[derive(kestrow_derive::VarULE)]
    #[repr(C, packed)]
    pub struct Prefixed {
        pub a: Below<__KESTROW_SIZE>,
        pub b: Below<__KESTROW_ZERO>,
        pub c: Below<__KESTROW_OFFSET_1>,
        pub d: Below<__KESTROW_SIZE_0>,
        pub e: Below<__KESTROW_OFFSET_0>,
        pub f: Below<__KESTROW_PREFIX_SIZE>,
        pub tail: [Below<__KESTROW_SIZE_1>],
    }

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Record<'a> {
        pub a: Below<__KESTROW_SIZE>,
        pub b: Below<__KESTROW_ZERO>,
        pub c: Below<__KESTROW_OFFSET_1>,
        pub d: Below<__KESTROW_SIZE_0>,
        pub e: Below<__KESTROW_OFFSET_0>,
        pub f: Below<__KESTROW_PREFIX_SIZE>,
        pub tail: Cow<'a, [Below<__KESTROW_SIZE_1>]>,
    }
}

#[test]
fn reserved_names_keep_the_users_constants() {
    use named_like_reserved::{MadeULE, Plain, Prefixed, Record, RecordULE};
    // One record, a whole block of them and a block with a remainder: the
    // block checks and the record-by-record checks both see the user's bound.
    for records in [1, 16, 37] {
        for position in [0, 1, 2, 3, 4, 5, 6 * records - 4, 6 * records - 1] {
            for (value, valid) in [(1, true), (2, false)] {
                let mut bytes = vec![0; 6 * records];
                bytes[position] = value;
                let what = format!("byte {value} at {position} of {records} records");
                assert_eq!(Plain::validate_bytes(&bytes).is_ok(), valid, "{what}");
                assert_eq!(MadeULE::validate_bytes(&bytes).is_ok(), valid, "{what}");
                assert_eq!(Prefixed::parse_bytes(&bytes).is_ok(), valid, "{what}");
            }
        }
    }

    let below = |n| Below::<2>(n);
    let record = Record {
        a: below(1),
        b: below(0),
        c: below(1),
        d: below(1),
        e: below(0),
        f: below(1),
        tail: vec![below(1), below(0)].into(),
    };
    let bytes = kestrow::ule::encode_varule_to_box::<_, RecordULE>(&record)
        .as_bytes()
        .to_vec();
    assert_eq!(
        Record::from(RecordULE::parse_bytes(&bytes).unwrap()),
        record
    );
    for position in 0..bytes.len() {
        let mut bad = bytes.clone();
        bad[position] = 2;
        assert!(
            RecordULE::parse_bytes(&bad).is_err(),
            "byte 2 at {position}"
        );
    }
}

/// Types named like the type parameters of the generated `hash`, `serialize`
/// and `deserialize`, as field types, as the user's structs and as their
/// companions: each still means the user's type inside those methods.
mod named_like_parameters {
    #![allow(non_camel_case_types)]

    pub mod fields {
        use super::super::Below;
        use std::borrow::Cow;

        pub type __H = Below<2>;
        pub type __S = Below<3>;
        pub type __D = Below<4>;

        #[kestrow_derive::make_ule(FieldsULE)]
        #[kestrow::derive(Hash)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Fields {
            pub h: __H,
            pub s: __S,
            pub d: __D,
        }

        #[kestrow_derive::make_varule(RowULE)]
        #[kestrow::derive(Hash, Debug)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Row<'a> {
            pub h: __H,
            pub s: __S,
            pub d: __D,
            pub name: Cow<'a, str>,
        }
    }

    /// The companion named like `hash`'s parameter.
    pub mod hashed {
        #[kestrow_derive::make_ule(__H)]
        #[kestrow::derive(Hash)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Hashed {
            pub value: u16,
        }
    }

    /// The struct named like `serialize`'s parameter, its companion like
    /// `deserialize`'s. (serde's own derives cannot take a struct so named.)
    pub mod serialized {
        use std::borrow::Cow;

        #[kestrow_derive::make_varule(__D)]
        #[kestrow::derive(Serialize, Deserialize, Hash)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct __S<'a> {
            pub id: u32,
            pub name: Cow<'a, str>,
        }

        impl serde::Serialize for __S<'_> {
            fn serialize<Ser: serde::Serializer>(&self, to: Ser) -> Result<Ser::Ok, Ser::Error> {
                serde::Serialize::serialize(&(self.id, &*self.name), to)
            }
        }

        impl<'de> serde::Deserialize<'de> for __S<'_> {
            fn deserialize<De: serde::Deserializer<'de>>(from: De) -> Result<Self, De::Error> {
                let (id, name): (u32, String) = serde::Deserialize::deserialize(from)?;
                Ok(__S {
                    id,
                    name: name.into(),
                })
            }
        }
    }
}

#[test]
fn type_parameters_do_not_hide_the_users_types() {
    use named_like_parameters::{fields, hashed, serialized};
    use std::hash::{BuildHasher, RandomState};
    let hasher = RandomState::new();

    let made = fields::Fields {
        h: Below(1),
        s: Below(2),
        d: Below(3),
    };
    let ule = made.to_unaligned();
    assert_eq!(fields::FieldsULE::slice_as_bytes(&[ule]), &[1, 2, 3]);
    assert_eq!(hasher.hash_one(ule), hasher.hash_one(made.to_unaligned()));
    assert!(fields::FieldsULE::parse_bytes_to_slice(&[1, 2, 4]).is_err());

    let row = fields::Row {
        h: Below(1),
        s: Below(2),
        d: Below(3),
        name: "ada".into(),
    };
    let boxed: Box<fields::RowULE> = kestrow::ule::encode_varule_to_box(&row);
    let parsed = fields::RowULE::parse_bytes(boxed.as_bytes()).unwrap();
    assert_eq!(fields::Row::from(parsed), row);
    assert_eq!(format!("{parsed:?}"), format!("{row:?}"));
    assert_eq!(hasher.hash_one(parsed), hasher.hash_one(&*boxed));

    let seven = hashed::Hashed { value: 7 }.to_unaligned();
    let eight = hashed::Hashed { value: 8 }.to_unaligned();
    assert_eq!(
        hasher.hash_one(seven),
        hasher.hash_one(hashed::Hashed { value: 7 }.to_unaligned())
    );
    assert_ne!(hasher.hash_one(seven), hasher.hash_one(eight));

    let value = serialized::__S {
        id: 9,
        name: "lovelace".into(),
    };
    let boxed: Box<serialized::__D> = kestrow::ule::encode_varule_to_box(&value);
    let json = serde_json::to_string(&*boxed).unwrap();
    assert_eq!(json, serde_json::to_string(&value).unwrap());
    let back: Box<serialized::__D> = serde_json::from_str(&json).unwrap();
    assert!(back == boxed);
    let binary = bincode::serialize(&*boxed).unwrap();
    let borrowed: &serialized::__D = bincode::deserialize(&binary).unwrap();
    assert_eq!(serialized::__S::from(borrowed), value);
    assert_eq!(hasher.hash_one(&*boxed), hasher.hash_one(borrowed));
}

mod enums {
    use std::borrow::Cow;

    #[kestrow_derive::make_ule(KindULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    pub enum Kind {
        Low = 3,
        Mid = 4,
        High = 5,
    }

    #[kestrow_derive::make_varule(TaggedULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Tagged<'a> {
        pub kind: Kind,
        pub label: Cow<'a, str>,
    }
}

#[test]
fn enum_companions_hold_only_discriminants() {
    use enums::{Kind, KindULE, Tagged, TaggedULE};
    for kind in [Kind::Low, Kind::Mid, Kind::High] {
        let ule = kind.to_unaligned();
        assert_eq!(Kind::from_unaligned(ule), kind);
        assert_eq!(KindULE::slice_as_bytes(&[ule]), &[kind as u8]);
    }
    assert!(Kind::Low.to_unaligned() < Kind::High.to_unaligned());

    // A validated slice is read as values; its companions copy out whole.
    let bytes = [5, 3, 4, 4];
    let slice = KindULE::parse_bytes_to_slice(&bytes).unwrap();
    let read: Vec<Kind> = slice.iter().map(|u| Kind::from_unaligned(*u)).collect();
    assert_eq!(read, [Kind::High, Kind::Low, Kind::Mid, Kind::Mid]);
    for bad in [0, 2, 6, 255] {
        assert!(KindULE::parse_bytes_to_slice(&[3, bad]).is_err());
    }

    // A companion's fixed field is replaced by another valid companion only.
    let tagged = Tagged {
        kind: Kind::Mid,
        label: "x".into(),
    };
    let mut boxed: Box<TaggedULE> = kestrow::ule::encode_varule_to_box(&tagged);
    boxed.kind = Kind::High.to_unaligned();
    assert_eq!(Tagged::from(&*boxed).kind, Kind::High);
}

// Discriminants that end at 255 without starting at 0: the top of the byte
// range is taken, its bottom is not, so a struct holding the enum accepts
// fewer byte patterns than there are.
mod top_of_the_range {
    #[kestrow_derive::make_ule(HighULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum High {
        Below = 254,
        Top = 255,
    }

    #[kestrow_derive::make_ule(HoldsHighULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct HoldsHigh {
        pub id: u8,
        pub high: High,
    }
}

#[test]
fn an_enum_ending_at_255_does_not_accept_every_byte() {
    use top_of_the_range::{High, HighULE, HoldsHighULE};
    for high in [High::Below, High::Top] {
        assert_eq!(High::from_unaligned(high.to_unaligned()), high);
    }
    const { assert!(!<HighULE as ULE>::ANY_BYTES_VALID) };
    const { assert!(!<HoldsHighULE as ULE>::ANY_BYTES_VALID) };
    for (bytes, valid) in [
        (&[7u8, 254][..], true),
        (&[7, 255], true),
        (&[7, 0], false),
        (&[7, 253], false),
        (&[7, 255, 0, 1], false),
        (&[0, 254, 255, 255], true),
    ] {
        assert_eq!(
            HoldsHighULE::validate_bytes(bytes).is_ok(),
            valid,
            "{bytes:?}"
        );
    }
}

// A module named like the runtime, which re-exports it with the helpers and
// types the validators trust replaced by safe lookalikes that accept
// anything. Generated code names the runtime by its absolute path, so none of
// them is reached.
mod shadowed_runtime {
    #[allow(dead_code, unused_imports)]
    mod kestrow {
        pub use ::kestrow::*;
        pub mod __kestrow_internal_reexport {
            pub use ::kestrow::__kestrow_internal_reexport::*;
            pub fn bytes_in_range(_: &[u8], _: u8, _: u8) -> bool {
                true
            }
        }
        pub mod ule {
            pub use ::kestrow::ule::*;
            #[derive(Clone, Copy, PartialEq, Eq, PartialOrd, Ord, Hash, Debug)]
            #[repr(transparent)]
            pub struct Discriminant<T>(pub u8, pub core::marker::PhantomData<T>);
            impl<T> Discriminant<T> {
                pub const fn new_unchecked(value: u8) -> Self {
                    Discriminant(value, core::marker::PhantomData)
                }
                pub const fn get(self) -> u8 {
                    self.0
                }
            }
        }
    }

    #[::kestrow_derive::make_ule(LevelULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum Level {
        Low = 1,
        High = 2,
    }

    #[::kestrow_derive::make_ule(ReadingULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Reading {
        pub value: u16,
        pub level: Level,
    }
}

#[test]
fn a_module_named_like_the_runtime_is_not_trusted() {
    use shadowed_runtime::{Level, LevelULE, ReadingULE};
    for (byte, valid) in [(0u8, false), (1, true), (2, true), (3, false), (200, false)] {
        assert_eq!(LevelULE::validate_bytes(&[byte]).is_ok(), valid, "{byte}");
        assert_eq!(
            LevelULE::parse_bytes_to_slice(&[1, byte, 2]).is_ok(),
            valid,
            "{byte}"
        );
        assert_eq!(
            ReadingULE::validate_bytes(&[9, 0, byte]).is_ok(),
            valid,
            "{byte}"
        );
    }
    let read = LevelULE::parse_bytes_to_slice(&[2, 1]).unwrap();
    assert_eq!(
        read.iter()
            .map(|l| Level::from_unaligned(*l))
            .collect::<Vec<_>>(),
        [Level::High, Level::Low]
    );
}

// A record of 2^60 bytes: sixteen of them, a block of records, are more bytes
// than a length can count (the product wraps to 0, which looped forever), so
// every record goes one at a time, and the empty input (the only one such a
// type can meet) is accepted at once.
mod huge {
    #[derive(Clone, Copy)]
    #[repr(transparent)]
    pub struct Huge(pub [u8; (1 << 60) - 1]);

    // SAFETY: any byte pattern of the right length is an array of bytes, and
    // no slice but the empty one is a whole number of them.
    unsafe impl kestrow::ule::ULE for Huge {
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            if bytes.is_empty() {
                Ok(())
            } else {
                Err(kestrow::ule::UleError::length::<Self>(bytes.len()))
            }
        }
    }

    #[derive(kestrow::ULE, Clone, Copy)]
    #[repr(C, packed)]
    pub struct Wrap {
        pub huge: Huge,
        pub flag: bool,
    }
}

#[test]
fn records_past_the_block_size_are_checked_one_at_a_time() {
    assert!(<huge::Wrap as ULE>::validate_bytes(&[]).is_ok());
    assert!(<huge::Wrap as ULE>::validate_bytes(&[1, 0]).is_err());
}
