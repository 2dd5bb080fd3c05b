// Ordinary code with all four kestrow_derive macros in it, at several depths
// of inline modules and imported in several ways. kestrow-expand must change
// the annotated items and nothing else: every comment, blank line and odd
// spacing outside them comes out as it went in.

#[allow(unused_imports)]
use kestrow_derive::ULE;

/// A value with braces in it: `{` and `}` here open no item body.
pub const LIMITS: Limits = Limits { low: 1, high: { 2 + 3 } };

pub static NAMES: [&str; 2] = ["{", "}"];

pub struct Limits {
    pub low: u32,
    pub high: u32,
}

impl Limits {
    pub fn width(&self) -> u32 {
        self.high - self.low
    }
}

pub trait Named {
    const NAME: &'static str;
    fn name(&self) -> &'static str {
        Self::NAME
    }
}

macro_rules! twice {
    ($e:expr) => {
        $e * 2
    };
}

pub fn doubled(x: u32) -> u32 {
    twice!(x)
}

/// Two bytes laid out by hand.
#[derive(Copy, Clone, Debug, ULE, PartialEq)]
#[repr(C, packed)]
pub struct Pair {
    pub a: u8,
    pub b: u8,
}

#[derive(kestrow_derive::ULE, Copy, Clone)]  #[repr(transparent)]  pub struct Flag(pub bool);

pub mod shapes {
    pub static ORIGIN: (i32, i32) = {
        let zero = 0;
        (zero, zero)
    };

    /// A point on a grid.
    #[kestrow_derive::make_ule(PointULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    #[kestrow::derive(Debug, Hash)]
    pub struct Point {
        pub x: i32,
        pub y: i32,
    }

    impl super::Named for Point {
        const NAME: &'static str = "point";
    }

    #[kestrow_derive::make_ule(KindULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[repr(u8)]
    pub enum Kind {
        Circle = 0,
        Square = 1,
        Triangle = 2,
    }

    pub mod records {
        use kestrow::VarKestRow;
        use std::borrow::Cow;

        /// One record: fixed-size fields, then two variable-size ones.
        #[::kestrow_derive::make_varule(RecordULE)]
        #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
        #[kestrow::derive(Debug, Lazy)]
        pub struct Record<'a> {
            pub id: u32,
            pub kind: super::Kind,
            pub name: Cow<'a, str>,
            pub tags: VarKestRow<'a, str>,
        }

        /// A length prefix and the bytes after it.
        #[derive(kestrow_derive::VarULE)]
        #[repr(C, packed)]
        pub struct Blob {
            pub len: <u16 as kestrow::ule::AsULE>::ULE,
            pub bytes: [u8],
        }

        pub fn first_tag<'a>(record: &'a Record<'_>) -> Option<&'a str> {
            record.tags.get(0)
        }
    }
}

#[cfg(test)]
mod tests {
    #[test]
    fn doubles() {
        assert_eq!(super::doubled(21), 42);
    }
}
