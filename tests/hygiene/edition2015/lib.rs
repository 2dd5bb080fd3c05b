//! All four macros in edition 2015, where a path that starts with `::` is
//! one from the crate root: the runtime is reached through the crate root's
//! `extern crate`, and a module of the user's named `kestrow` deeper down
//! changes nothing. The crate must stay free of warnings.

#![deny(warnings)]

extern crate kestrow;
extern crate kestrow_derive;

pub mod records {
    use std::borrow::Cow;

    /// A module named like the runtime, in scope where the macros expand.
    #[allow(dead_code)]
    mod kestrow {}

    #[derive(::kestrow_derive::ULE, Clone, Copy)]
    #[repr(C, packed)]
    pub struct Header {
        pub version: u8,
        pub count: ::kestrow::ule::U32ULE,
    }

    #[derive(::kestrow_derive::VarULE)]
    #[repr(C, packed)]
    pub struct Tagged {
        pub tag: u8,
        pub rest: [u8],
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

    #[::kestrow_derive::make_varule(PlaceULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Place<'a> {
        pub id: u32,
        pub name: Cow<'a, str>,
    }
}

#[cfg(test)]
mod tests {
    use kestrow::ule::{AsULE, ULE};
    use records::{Level, LevelULE, Place, PlaceULE, Reading};

    #[test]
    fn every_macro_reads_back() {
        assert!(LevelULE::validate_bytes(&[1, 2]).is_ok());
        assert!(LevelULE::validate_bytes(&[0]).is_err());
        let reading = Reading {
            value: 7,
            level: Level::High,
        };
        assert_eq!(Reading::from_unaligned(reading.to_unaligned()), reading);
        let place = Place {
            id: 3,
            name: "Oslo".into(),
        };
        let boxed: Box<PlaceULE> = kestrow::ule::encode_varule_to_box(&place);
        assert_eq!(Place::from(&*boxed), place);
    }
}
