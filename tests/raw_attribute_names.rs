//! Attribute and type names written as raw identifiers mean what the compiler
//! takes them to mean: `#[r#cfg(..)]` is `#[cfg(..)]`, `r#String` is `String`.
//! Above all, a variant the compiler drops under a raw `cfg` is no value the
//! companion accepts from bytes.

use kestrow::ule::{AsULE, VarULE, ULE};

mod configured {
    #[kestrow_derive::make_ule(RawCfgULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum RawCfg {
        A = 0,
        B = 1,
        #[r#cfg(any())]
        C = 2,
    }

    #[kestrow_derive::make_ule(RawCfgInCfgAttrULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum RawCfgInCfgAttr {
        A = 0,
        B = 1,
        #[cfg_attr(all(), r#cfg(any()))]
        C = 2,
    }

    // The representation in raw spelling too.
    #[kestrow_derive::make_ule(RawCfgAttrULE)]
    #[r#repr(r#u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum RawCfgAttr {
        A = 0,
        B = 1,
        #[r#cfg_attr(all(), cfg(any()))]
        C = 2,
    }

    // `new_from_u8` is the crate's own.
    pub fn raw_cfg(byte: u8) -> Option<RawCfg> {
        RawCfg::new_from_u8(byte)
    }
    pub fn raw_cfg_in_cfg_attr(byte: u8) -> Option<RawCfgInCfgAttr> {
        RawCfgInCfgAttr::new_from_u8(byte)
    }
    pub fn raw_cfg_attr(byte: u8) -> Option<RawCfgAttr> {
        RawCfgAttr::new_from_u8(byte)
    }
}

/// Every byte against an enum whose variants `A = 0` and `B = 1` are compiled
/// and `C = 2` is not: what `new_from_u8`, the validator and a slice parse
/// answer, and what a parsed slice reads back.
fn check_only_compiled_variants<T>(name: &str, new_from_u8: fn(u8) -> Option<T>, compiled: [T; 2])
where
    T: AsULE + Copy + PartialEq + core::fmt::Debug + 'static,
{
    for byte in 0..=u8::MAX {
        let expected = compiled.get(usize::from(byte)).copied();
        assert_eq!(new_from_u8(byte), expected, "{name}: new_from_u8({byte})");
        let accepted = expected.is_some();
        let (three, two, one) = ([0, byte, 1], [1, byte], [byte]);
        assert_eq!(
            <T::ULE as ULE>::validate_bytes(&three).is_ok(),
            accepted,
            "{name}: validate_bytes([0, {byte}, 1])"
        );
        let parsed = <T::ULE as ULE>::parse_bytes_to_slice(&two);
        assert_eq!(
            parsed.is_ok(),
            accepted,
            "{name}: parse_bytes_to_slice([1, {byte}])"
        );
        if let (Ok(slice), Some(value)) = (parsed, expected) {
            assert_eq!(
                T::from_unaligned(slice[1]),
                value,
                "{name}: read back {byte}"
            );
        }
        let row = kestrow::KestSlice::<T>::parse_bytes(&one);
        assert_eq!(
            row.is_ok(),
            accepted,
            "{name}: KestSlice::parse_bytes([{byte}])"
        );
    }
}

#[test]
fn variants_compiled_out_by_raw_cfg_are_rejected() {
    use configured::*;
    check_only_compiled_variants("r#cfg", raw_cfg, [RawCfg::A, RawCfg::B]);
    check_only_compiled_variants(
        "cfg_attr(.., r#cfg(..))",
        raw_cfg_in_cfg_attr,
        [RawCfgInCfgAttr::A, RawCfgInCfgAttr::B],
    );
    check_only_compiled_variants(
        "r#cfg_attr(.., cfg(..))",
        raw_cfg_attr,
        [RawCfgAttr::A, RawCfgAttr::B],
    );
}

mod helpers {
    use kestrow::KestRow;
    use std::borrow::Cow;

    // Helper attributes, their words and the field types, all in raw spelling.
    #[kestrow_derive::make_varule(NoteULE)]
    #[r#kestrow::r#derive(r#Debug)]
    #[kestrow::r#skip_derive(r#Ord)]
    #[derive(Clone, Debug, PartialEq, Eq)]
    pub struct Note<'a> {
        pub id: u16,
        pub title: r#Cow<'a, r#str>,
        pub body: r#KestRow<'a, u8>,
    }

    #[kestrow_derive::make_ule(StampULE)]
    #[r#kestrow::r#derive(r#Debug)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Stamp {
        pub a: u8,
        pub b: u32,
    }
}

#[test]
fn helpers_and_field_types_in_raw_spelling() {
    use helpers::{Note, NoteULE, Stamp};
    let note = Note {
        id: 7,
        title: "raw".into(),
        body: kestrow::KestRow::alloc_from_slice(&[1, 2, 3]),
    };
    let boxed: Box<NoteULE> = kestrow::ule::encode_varule_to_box(&note);
    let parsed = <NoteULE as VarULE>::parse_bytes(boxed.as_bytes()).unwrap();
    assert_eq!(parsed.title(), "raw");
    assert_eq!(parsed.body().to_vec(), [1, 2, 3]);
    // `r#derive(r#Debug)` asked for the companion's Debug, which shows the value.
    assert!(format!("{parsed:?}").contains("\"raw\""), "{parsed:?}");

    let stamp = Stamp {
        a: 9,
        b: 0x0102_0304,
    };
    let ule = stamp.to_unaligned();
    assert_eq!(Stamp::from_unaligned(ule), stamp);
    assert_eq!(format!("{ule:?}"), format!("{stamp:?}"));
}
