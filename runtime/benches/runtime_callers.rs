//! The cases of `runtime`, in a crate that also validates slices of every primitive
//! (`bool`, `char`, the integers, a `make_ule` enum) with lengths known only at run time,
//! as users' crates do: every shape module gets those callers (`other_callers!`), so they
//! share the shape's codegen unit and the compiler's inlining decisions for the
//! primitive validators see them. They run once per case, outside the timed passes.
//!
//! Run with `cargo bench -p kestrow --bench runtime_callers`.

use criterion::{criterion_group, criterion_main, Criterion};

/// Validations of slices of every primitive, of the length of `bytes` cut to whole
/// elements: a length the compiler cannot know.
macro_rules! other_callers {
    () => {
        #[kestrow_derive::make_ule(OtherKindULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        #[repr(u8)]
        #[allow(dead_code)] // only its bytes are checked
        pub enum OtherKind {
            First = 0,
            Second = 1,
            Third = 2,
        }

        /// Both ways in: the validator itself and the checked slice.
        fn other_check<T: kestrow::ule::ULE>(bytes: &[u8]) -> usize {
            let whole =
                &bytes[..bytes.len() / core::mem::size_of::<T>() * core::mem::size_of::<T>()];
            usize::from(T::validate_bytes(whole).is_ok())
                + T::parse_bytes_to_slice(whole).map_or(0, |s| s.len())
        }

        #[inline(never)]
        pub fn other_callers(bytes: &[u8]) -> usize {
            use kestrow::ule::{
                CharULE, I128ULE, I16ULE, I32ULE, I64ULE, U128ULE, U16ULE, U32ULE, U64ULE,
            };
            other_check::<bool>(bytes)
                + other_check::<CharULE>(bytes)
                + other_check::<OtherKindULE>(bytes)
                + other_check::<u8>(bytes)
                + other_check::<i8>(bytes)
                + other_check::<U16ULE>(bytes)
                + other_check::<U32ULE>(bytes)
                + other_check::<U64ULE>(bytes)
                + other_check::<U128ULE>(bytes)
                + other_check::<I16ULE>(bytes)
                + other_check::<I32ULE>(bytes)
                + other_check::<I64ULE>(bytes)
                + other_check::<I128ULE>(bytes)
        }
    };
}

mod cases;

fn all(c: &mut Criterion) {
    cases::Runner::run(c);
}

criterion_group! {
    name = benches;
    config = cases::criterion();
    targets = all
}
criterion_main!(benches);
