//! Types the macros generate, once by this tree's macros against this tree's runtime
//! (`now`) and once by the macros and runtime of an earlier revision (`before`, which
//! `scripts/fuzz-runtime.sh` checks out), so that the fuzz targets can check that both
//! accept exactly the same bytes, read the same values and reject with the same error.

/// Lazy views against eager validation, shared with the runtime's tests.
#[path = "../../tests/common/lazy.rs"]
pub mod lazy_check;

/// The same items in both modules; each names its runtime `kestrow`, the name that
/// generated code uses. `$lazy` is `Lazy` where the macros write lazy views.
macro_rules! generated_types {
    ($($lazy:ident)?) => {
        #[kestrow_derive::make_ule(LevelULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        #[repr(u8)]
        pub enum Level {
            Trace = 0,
            Debug = 1,
            Info = 2,
            Warn = 3,
            Error = 4,
        }

        #[kestrow_derive::make_ule(CheckedULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Checked {
            pub id: u32,
            pub flag: bool,
            pub letter: char,
            pub level: Level,
            pub delta: i16,
        }

        /// Two unsized fields behind the default 16-bit field index.
        #[kestrow_derive::make_varule(RecordULE)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        #[kestrow::derive($($lazy)?)]
        pub struct Record<'a> {
            pub id: u32,
            pub name: Cow<'a, str>,
            pub scores: KestRow<'a, u32>,
        }

        /// Three unsized fields, one a list, behind a 32-bit field index.
        #[kestrow_derive::make_varule(WideULE)]
        #[kestrow::format(kestrow::vecs::Index32)]
        #[kestrow::derive($($lazy)?)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Wide<'a> {
            pub flag: bool,
            pub letters: KestRow<'a, char>,
            pub tags: VarKestRow<'a, str>,
            pub raw: Cow<'a, [u8]>,
        }
    };
}

/// Against the runtime.
pub mod now {
    // The enum companion's range check is written as two comparisons.
    #![allow(clippy::manual_range_contains)]
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;
    generated_types!(Lazy);
}

/// The earlier revision's macros, against its runtime.
pub mod before {
    #![allow(clippy::manual_range_contains)]
    use self::kestrow::{KestRow, VarKestRow};
    use kestrow_baseline as kestrow_derive;
    use std::borrow::Cow;

    /// The earlier runtime, with the lists' default index of the runtime now (32-bit;
    /// 16-bit before it changed), so that both modules' types have one encoding.
    pub mod kestrow {
        pub use kestrow_baseline::*;
        pub type VarKestRow<'a, T, F = vecs::Index32> = kestrow_baseline::VarKestRow<'a, T, F>;
        pub type VarKestSlice<T, F = vecs::Index32> = kestrow_baseline::VarKestSlice<T, F>;
    }

    generated_types!();
}

/// An error's kind and rejecting type, written the same way for both runtimes.
///
/// The index formats are left out of the type's name: `type_name` leaves out a format
/// when it is the default, which differs between the two runtimes, and each target
/// gives both the same formats.
pub fn describe_now(e: &kestrow::ule::UleError) -> String {
    format!("{:?} {}", e.kind(), without_formats(e.type_name()))
}

/// [`describe_now`] for an error of the earlier runtime.
pub fn describe_before(e: &kestrow_baseline::ule::UleError) -> String {
    let kind = format!("{:?}", e.kind());
    let name = e
        .type_name()
        .replace("kestrow_baseline::", "kestrow::")
        .replace("::before::", "::now::");
    format!("{kind} {}", without_formats(&name))
}

fn without_formats(name: &str) -> String {
    name.replace(", kestrow::vecs::format::Index16", "")
        .replace(", kestrow::vecs::format::Index32", "")
}

/// Checks that both runtimes gave the same verdict, and returns the value when both
/// accepted.
pub fn same_verdict<A, B>(
    now: Result<A, kestrow::ule::UleError>,
    before: Result<B, kestrow_baseline::ule::UleError>,
) -> Option<(A, B)> {
    match (now, before) {
        (Ok(a), Ok(b)) => Some((a, b)),
        (Err(a), Err(b)) => {
            assert_eq!(describe_now(&a), describe_before(&b), "different errors");
            None
        }
        (Ok(_), Err(b)) => panic!("accepted bytes that were rejected before: {b}"),
        (Err(a), Ok(_)) => panic!("rejected bytes that were accepted before: {a}"),
    }
}
