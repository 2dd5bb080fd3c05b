//! All four macros, with every helper attribute, in a module where the names
//! the prelude and the standard library give Rust code mean something else.
//! The crate is built in every edition and must stay free of warnings.

#![deny(warnings, rust_2018_idioms)]
#![no_std]

extern crate alloc;

/// Items standing in for the prelude's names; glob-imported, they take
/// precedence over it. The macros are in textual scope from here on.
#[macro_use]
mod shadows {
    #![allow(dead_code, unused_macros)]

    // Prelude types, traits and constructors.
    pub type Result<T> = ::core::result::Result<T, ()>;
    pub enum Option {}
    pub struct Some;
    pub struct None;
    pub struct Ok;
    pub struct Err;
    pub trait From {}
    pub trait Into {}
    pub trait Clone {}
    pub trait Copy {}
    pub trait PartialEq {}
    pub trait Eq {}
    pub trait PartialOrd {}
    pub trait Ord {}
    pub trait Hash {}
    pub trait Debug {}
    pub trait Default {}
    pub trait Iterator {}
    pub trait IntoIterator {}
    pub trait FnOnce {}
    pub trait Fn {}
    pub trait Sized {}
    pub trait Send {}
    pub trait Sync {}
    pub trait Drop {}
    pub trait ToOwned {}
    pub trait AsRef {}
    pub struct Box;
    pub struct Ordering;
    pub struct Formatter;
    pub struct Hasher;

    // Standard macros and derives.
    macro_rules! debug_assert_eq {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! debug_assert {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! assert_eq {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! assert {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! unreachable {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! panic {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! unimplemented {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! todo {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! format {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! matches {
        ($($t:tt)*) => {
            compile_error!("shadowed")
        };
    }
    macro_rules! Copy {
        ($($t:tt)*) => {};
    }
    macro_rules! Clone {
        ($($t:tt)*) => {};
    }
    macro_rules! PartialEq {
        ($($t:tt)*) => {};
    }
    macro_rules! Eq {
        ($($t:tt)*) => {};
    }
    macro_rules! PartialOrd {
        ($($t:tt)*) => {};
    }
    macro_rules! Ord {
        ($($t:tt)*) => {};
    }
    macro_rules! Debug {
        ($($t:tt)*) => {};
    }
    macro_rules! Hash {
        ($($t:tt)*) => {};
    }
}

/// The primitive types the generated code names. Serde's derives name them
/// too, so the type that derives serde's traits lives apart.
mod primitives {
    #![allow(dead_code, non_camel_case_types)]
    pub struct u8;
    pub struct usize;
    pub struct bool;
}

pub mod shadowed {
    #![allow(dead_code, clippy::upper_case_acronyms)]

    // Nothing below names them, hence unused; they are here to be in the way.
    #[allow(unused_imports)]
    use super::primitives::*;
    #[allow(unused_imports)]
    use super::shadows::*;
    use ::alloc::borrow::Cow;
    use ::alloc::string::String;
    use ::alloc::vec::Vec;
    use kestrow::{KestRow, VarKestRow};

    pub use super::with_serde::{Record, RecordULE};

    // Crates reached through a relative path.
    pub mod core {}
    pub mod std {}
    pub mod alloc {}
    pub mod serde {}

    type U8 = ::core::primitive::u8;
    type U16 = ::core::primitive::u16;
    type U32 = ::core::primitive::u32;
    type Char = ::core::primitive::char;

    #[derive(kestrow_derive::ULE, ::core::marker::Copy, ::core::clone::Clone)]
    #[repr(C, packed)]
    pub struct Pixel {
        pub r: U8,
        pub g: U8,
        pub rest: kestrow::ule::U16ULE,
    }

    #[derive(kestrow_derive::ULE, ::core::marker::Copy, ::core::clone::Clone)]
    #[repr(transparent)]
    pub struct Gray(pub U8);

    #[derive(kestrow_derive::VarULE)]
    #[repr(C, packed)]
    pub struct Labelled {
        pub id: kestrow::ule::U32ULE,
        pub flag: U8,
        pub text: str,
    }

    #[derive(kestrow_derive::VarULE)]
    #[repr(transparent)]
    pub struct TailOnly(pub [U8]);

    #[kestrow_derive::make_ule(PointULE)]
    #[kestrow::derive(Debug, Hash)]
    #[derive(
        ::core::marker::Copy,
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
        ::core::hash::Hash,
    )]
    pub struct Point {
        pub x: U32,
        pub y: Char,
        pub kind: Kind,
    }

    #[kestrow_derive::make_ule(PairULE)]
    #[kestrow::skip_derive(Ord, KestMapKV)]
    #[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq)]
    pub struct Pair(pub U16, pub U8);

    #[kestrow_derive::make_ule(KindULE)]
    #[kestrow::derive(Debug)]
    #[derive(
        ::core::marker::Copy,
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
        ::core::hash::Hash,
    )]
    #[repr(u8)]
    pub enum Kind {
        Low = 1,
        #[cfg(any())]
        Middle = 2,
        #[cfg_attr(all(), cfg(all()))]
        High = 3,
        #[cfg_attr(any(), doc = "configured")]
        Top = 4,
    }

    #[kestrow_derive::make_ule(FlagULE)]
    #[kestrow::skip_derive(Ord, KestMapKV)]
    #[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq)]
    #[repr(u8)]
    pub enum Flag {
        Off = 0,
        On = 1,
    }

    #[kestrow_derive::make_varule(ManyULE)]
    #[kestrow::format(kestrow::vecs::Index32)]
    #[kestrow::derive(Debug, Lazy)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
    )]
    pub struct Many<'a> {
        pub id: U16,
        pub name: Cow<'a, str>,
        pub nums: KestRow<'a, U32>,
        pub tags: VarKestRow<'a, str>,
        pub raw: &'a [U8],
        #[kestrow::varule(RecordULE)]
        pub record: Record<'a>,
    }

    #[kestrow_derive::make_varule(TupleULE)]
    #[kestrow::skip_derive(Ord, KestMapKV, ToOwned, From)]
    #[kestrow::derive(Lazy)]
    #[derive(::core::clone::Clone, ::core::cmp::PartialEq)]
    pub struct Tuple<'a>(pub Flag, pub Cow<'a, str>, pub &'a [U8]);

    #[kestrow_derive::make_varule(RawULE)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
    )]
    pub struct Raw<'a> {
        pub id: U8,
        pub raw: &'a [U8],
    }

    /// `Option` is shadowed here: the user writes the standard one by path.
    #[kestrow_derive::make_ule(MaybeULE)]
    #[kestrow::derive(Debug, Hash)]
    #[derive(
        ::core::marker::Copy,
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
        ::core::hash::Hash,
    )]
    pub struct Maybe {
        pub id: ::core::option::Option<U32>,
        pub kind: ::core::option::Option<Kind>,
    }

    #[derive(kestrow_derive::ULE, ::core::marker::Copy, ::core::clone::Clone)]
    #[repr(C, packed)]
    pub struct MaybePixel {
        pub r: U8,
        pub rest: kestrow::ule::OptionULE<kestrow::ule::U16ULE>,
    }

    #[kestrow_derive::make_varule(OptionalULE)]
    #[kestrow::derive(Debug)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
    )]
    pub struct Optional<'a> {
        pub id: ::core::option::Option<U16>,
        pub name: ::core::option::Option<Cow<'a, str>>,
        pub nums: ::core::option::Option<KestRow<'a, U32>>,
        #[kestrow::varule(RecordULE)]
        pub record: ::core::option::Option<Record<'a>>,
    }

    #[kestrow_derive::make_varule(OptionalTailULE)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
    )]
    pub struct OptionalTail<'a>(pub U8, pub ::core::option::Option<&'a [U8]>);

    #[kestrow_derive::make_varule(OwnedULE)]
    #[kestrow::skip_derive(Ord)]
    #[derive(::core::clone::Clone, ::core::cmp::PartialEq)]
    pub struct Owned {
        pub id: U32,
        pub name: String,
        pub bytes: Vec<U8>,
    }
}

/// The make_varule type with serde's traits, among the same names but the
/// primitive types.
pub mod with_serde {
    #![allow(dead_code)]

    #[allow(unused_imports)]
    use super::shadows::*;
    use ::alloc::borrow::Cow;

    pub mod core {}
    pub mod std {}
    pub mod alloc {}
    pub mod serde {}

    type U16 = ::core::primitive::u16;

    #[kestrow_derive::make_varule(RecordULE)]
    #[kestrow::derive(Serialize, Deserialize, Debug, Hash)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
        ::core::hash::Hash,
        ::serde::Serialize,
        ::serde::Deserialize,
    )]
    pub struct Record<'a> {
        pub id: U16,
        #[serde(borrow)]
        pub name: Cow<'a, str>,
    }
}

/// Types named like the type parameters of the generated trait methods
/// (`hash<H>`, `serialize<S>`, `deserialize<D>`), which must not capture them.
pub mod single_letters {
    #![allow(dead_code)]

    use ::alloc::borrow::Cow;

    #[kestrow_derive::make_ule(H)]
    #[kestrow::derive(Hash)]
    #[derive(
        ::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq,
    )]
    #[kestrow::skip_derive(Ord)]
    pub struct Hashed {
        pub x: ::core::primitive::u32,
    }

    #[kestrow_derive::make_varule(S)]
    #[kestrow::derive(Serialize, Deserialize, Debug, Hash)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
        ::serde::Serialize,
        ::serde::Deserialize,
    )]
    pub struct D<'a> {
        pub id: ::core::primitive::u16,
        #[serde(borrow)]
        pub name: Cow<'a, str>,
    }

    // Named as the lazy view would be, which must not capture it.
    #[kestrow_derive::make_varule(__KestrowLazy)]
    #[kestrow::derive(Lazy)]
    #[derive(
        ::core::clone::Clone,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
    )]
    pub struct Viewed<'a> {
        pub id: ::core::primitive::u16,
        pub name: Cow<'a, str>,
    }
}

/// Fields named like the locals the generated code declares.
pub mod local_names {
    #![allow(dead_code)]

    use ::alloc::borrow::Cow;

    #[kestrow_derive::make_ule(LocalsULE)]
    #[kestrow::derive(Debug, Hash)]
    #[derive(
        ::core::marker::Copy,
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
        ::core::hash::Hash,
    )]
    pub struct Locals {
        pub bytes: ::core::primitive::u32,
        pub other: ::core::primitive::u16,
        pub unaligned: ::core::primitive::u8,
        pub chunk: ::core::primitive::char,
    }

    #[kestrow_derive::make_varule(LocalRecordULE)]
    #[kestrow::derive(Debug, Hash)]
    #[derive(
        ::core::clone::Clone,
        ::core::fmt::Debug,
        ::core::cmp::PartialEq,
        ::core::cmp::Eq,
        ::core::cmp::PartialOrd,
        ::core::cmp::Ord,
    )]
    pub struct LocalRecord<'a> {
        pub out: ::core::primitive::u32,
        pub src: ::core::primitive::u16,
        pub this: Cow<'a, str>,
        pub multi: Cow<'a, str>,
        pub lengths: Cow<'a, [::core::primitive::u8]>,
    }
}

#[cfg(test)]
mod tests {
    use super::shadowed::*;
    use ::alloc::borrow::Cow;
    use ::alloc::boxed::Box;
    use kestrow::ule::{AsULE, VarULE};

    #[test]
    fn fields_named_like_generated_locals_round_trip() {
        use super::local_names::{LocalRecord, LocalRecordULE, Locals};
        let fixed = Locals {
            bytes: 7,
            other: 9,
            unaligned: 3,
            chunk: 'q',
        };
        ::core::assert_eq!(Locals::from_unaligned(fixed.to_unaligned()), fixed);
        let record = LocalRecord {
            out: 1,
            src: 2,
            this: Cow::Borrowed("this"),
            multi: Cow::Borrowed("multi"),
            lengths: Cow::Borrowed(&[4, 5]),
        };
        let encoded: Box<LocalRecordULE> = kestrow::ule::encode_varule_to_box(&record);
        let parsed = LocalRecordULE::parse_bytes(encoded.as_bytes()).unwrap();
        ::core::assert_eq!(LocalRecord::from(parsed), record);
    }

    #[test]
    fn values_round_trip() {
        let point = Point {
            x: 7,
            y: 'é',
            kind: Kind::Top,
        };
        ::core::assert_eq!(Point::from_unaligned(point.to_unaligned()), point);
        ::core::assert_eq!(Kind::new_from_u8(2), ::core::option::Option::None);
        ::core::assert_eq!(
            Kind::new_from_u8(3),
            ::core::option::Option::Some(Kind::High)
        );

        let record = Record {
            id: 9,
            name: Cow::Borrowed("name"),
        };
        let boxed: Box<RecordULE> = kestrow::ule::encode_varule_to_box(&record);
        let parsed = RecordULE::parse_bytes(boxed.as_bytes()).unwrap();
        ::core::assert_eq!(Record::from(parsed), record);
    }
}
