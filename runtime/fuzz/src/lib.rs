//! Types the macros generate, once by this tree's macros against this tree's runtime
//! (`now`) and once by the macros and runtime of an earlier revision (`before`, which
//! `scripts/fuzz-runtime.sh` checks out), so that the fuzz targets can check that both
//! accept exactly the same bytes, read the same values and reject with the same error.

/// Lazy views against eager validation, shared with the runtime's tests.
#[path = "../../tests/common/lazy.rs"]
pub mod lazy_check;

// The same items on both sides.
include!("generated_types.rs");

/// Against the runtime.
pub mod now {
    // The enum companion's range check is written as two comparisons.
    #![allow(clippy::manual_range_contains)]
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;
    generated_types!(Lazy);
}

/// The earlier revision's macros, against its runtime.
pub use kestrow_fuzz_before as before;

/// Optional fields and elements, which the earlier revision need not have: their target
/// checks the runtime against a model of the byte forms instead.
pub mod options {
    #![allow(clippy::manual_range_contains)]
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;

    #[kestrow_derive::make_ule(SpotULE)]
    #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Spot {
        pub id: u16,
        pub letter: Option<char>,
        pub flag: Option<bool>,
    }

    /// Optional fixed and variable-size fields behind the default 16-bit field index.
    #[kestrow_derive::make_varule(EntryULE)]
    #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Entry<'a> {
        pub parent: Option<u32>,
        pub name: Option<Cow<'a, str>>,
        pub scores: Option<KestRow<'a, u16>>,
        pub tags: Option<VarKestRow<'a, str>>,
    }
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
        .replace("kestrow_fuzz_before::", "kestrow_fuzz::now::");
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
