//! Derives and attribute macros for the zero-copy types of the `kestrow`
//! runtime library.
//!
//! Types that `kestrow` reads in place from byte slices implement its unsafe
//! traits `kestrow::ule::ULE` (fixed size, alignment 1) and
//! `kestrow::ule::VarULE` (variable size). Writing those implementations by
//! hand is error-prone; the macros of this crate write them, together with
//! the validation code that makes reading untrusted bytes safe:
//!
//! - [`#[derive(ULE)]`](macro@ULE) for a `#[repr(C, packed)]` or
//!   `#[repr(transparent)]` struct whose fields are `ULE` types;
//! - [`#[derive(VarULE)]`](macro@VarULE) for such a struct whose last field
//!   is unsized;
//! - [`#[make_ule(Name)]`](macro@make_ule) to give an ordinary struct or a
//!   `#[repr(u8)]` enum a `ULE` companion type `Name`;
//! - [`#[make_varule(Name)]`](macro@make_varule) to give a struct with
//!   variable-size fields (`String`, `Vec<T>`, `Box<str>`, `Cow<'a, str>`,
//!   ...) an unsized `VarULE` companion type `Name`.
//!
//! Depend on `kestrow` with its `derive` feature rather than on this crate:
//! the macros are then `kestrow::ULE`, `kestrow::VarULE`,
//! `kestrow::make_ule` and `kestrow::make_varule`, as in the examples below.
//!
//! ```toml
//! [dependencies]
//! kestrow = { version = "0.1", features = ["derive"] }
//! ```
//!
//! Generated code names `kestrow::...` paths only, so it compiles in a
//! module that imports nothing. Every check of the input is reported as a
//! compile error at the offending part of the source.
//!
//! The expansion itself runs in a small engine written in C++ and compiled
//! into this crate; this Rust layer hands it the tokens and gives its answer
//! back to the compiler.

mod bridge;
mod ffi;
mod misplaced;
mod wire;

use proc_macro::TokenStream;

use ffi::MacroKind;

/// Implements `kestrow::ule::ULE` for a fixed-size, alignment-free struct.
///
/// The struct must be `#[repr(C, packed)]` or `#[repr(transparent)]`, have no
/// generic parameters and at least one field, and every field type must be a
/// `ULE` type. The generated `validate_bytes` accepts any number of such
/// structs back to back and checks every field of every element with the
/// field type's own validator.
///
/// ```
/// #[derive(kestrow::ULE, Clone, Copy)]
/// #[repr(C, packed)]
/// struct Flagged {
///     on: bool,
///     level: u8,
/// }
///
/// use kestrow::ule::ULE;
/// let rows = Flagged::parse_bytes_to_slice(&[1, 7, 0, 9]).unwrap();
/// assert_eq!(rows.len(), 2);
/// assert!(Flagged::parse_bytes_to_slice(&[2, 7]).is_err()); // 2 is no bool
/// ```
///
/// The struct is left as written; only the implementation is added.
#[proc_macro_derive(ULE)]
pub fn ule_derive(item: TokenStream) -> TokenStream {
    bridge::expand(MacroKind::DeriveUle, None, item)
}

/// Implements `kestrow::ule::VarULE` for a packed struct whose last field is
/// unsized.
///
/// The struct must be `#[repr(C, packed)]` or `#[repr(transparent)]` and have
/// no generic parameters; the fields before the last one must be `ULE` types
/// and the last one a `VarULE` type such as `str` or `[u8]`. The generated
/// `validate_bytes` checks the fixed-size prefix in place and then the tail;
/// `from_bytes_unchecked` casts a byte slice to a reference to the struct
/// without copying.
///
/// ```
/// #[derive(kestrow::VarULE)]
/// #[repr(C, packed)]
/// struct Named {
///     tag: u8,
///     name: str,
/// }
///
/// use kestrow::ule::VarULE;
/// let named = Named::parse_bytes(b"\x05Ada").unwrap();
/// assert_eq!((named.tag, &named.name), (5, "Ada"));
/// assert!(Named::parse_bytes(b"\x05\xff").is_err()); // not UTF-8
/// ```
///
/// It also defines a constant `__IMPL_VarULE_FOR_<Name>_ULE_SIZE` holding the
/// size of the fixed-size prefix.
#[proc_macro_derive(VarULE)]
pub fn varule_derive(item: TokenStream) -> TokenStream {
    bridge::expand(MacroKind::DeriveVarUle, None, item)
}

/// Gives a struct or a `#[repr(u8)]` enum a `ULE` companion type.
///
/// The argument is the name of the new type. For a struct, the companion is
/// a packed struct of the fields' `ULE` types; for an enum, a one-byte type
/// whose validator accepts exactly the enum's discriminants. The macro also
/// implements `kestrow::ule::AsULE` between the two, ordering for the
/// companion and `kestrow::maps::KestMapKV` for the type, so it can be used
/// in `kestrow`'s maps.
///
/// ```
/// #[kestrow::make_ule(PointULE)]
/// #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
/// struct Point {
///     x: u32,
///     y: char,
/// }
///
/// use kestrow::ule::AsULE;
/// let stored: PointULE = Point { x: 1, y: 'é' }.to_unaligned();
/// assert_eq!(core::mem::size_of::<PointULE>(), 4 + 3);
/// assert_eq!(Point::from_unaligned(stored), Point { x: 1, y: 'é' });
/// ```
///
/// Helper attributes on the item tune the output:
///
/// - `#[kestrow::derive(Debug, Hash)]`: also implement `Debug` (printing as
///   the value it converts to) and `Hash` (structs) for the companion;
/// - `#[kestrow::skip_derive(KestMapKV, Ord)]`: leave out map support or
///   ordering.
///
/// The item is re-emitted without these helper attributes. The item must not
/// be generic.
#[proc_macro_attribute]
pub fn make_ule(argument: TokenStream, item: TokenStream) -> TokenStream {
    bridge::expand(MacroKind::MakeUle, Some(argument), item)
}

/// Gives a struct with variable-size fields an unsized `VarULE` companion.
///
/// The argument is the name of the new type. Fields that own variable-size
/// data (`String`, `Box<str>`, `Vec<T>`, `Cow<'a, str>`, `KestRow<'a, T>`,
/// `VarKestRow<'a, T>`, or a field marked `#[kestrow::varule(V)]` with the
/// `VarULE` type `V` to store it as) go into one variable-size tail; the
/// other fields are stored in their `ULE` form before it. The macro
/// implements `kestrow::ule::VarULE` for the companion, the encoder
/// `kestrow::ule::EncodeAsVarULE` for the struct, `KestFrom` and `From` back
/// from the companion, equality, and, unless skipped, ordering, map support
/// and owned conversion.
///
/// ```
/// use std::borrow::Cow;
///
/// #[kestrow::make_varule(PersonULE)]
/// #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
/// struct Person<'a> {
///     age: u32,
///     name: Cow<'a, str>,
/// }
///
/// let person = Person { age: 42, name: Cow::Borrowed("Ada") };
/// let stored: Box<PersonULE> = kestrow::ule::encode_varule_to_box(&person);
/// assert_eq!(stored.age, kestrow::ule::AsULE::to_unaligned(42u32));
/// assert_eq!(&stored.name, "Ada");
/// assert_eq!(Person::from(&*stored), person);
/// ```
///
/// Helper attributes on the item tune the output:
///
/// - `#[kestrow::derive(Serialize, Deserialize, Debug, Hash)]`: add those
///   implementations to the companion;
/// - `#[kestrow::skip_derive(KestMapKV, Ord, ToOwned, From)]`: leave those
///   out;
/// - `#[kestrow::format(F)]`: the index format of a tail with several fields.
///
/// The item is re-emitted without its helper attributes. It may have at most
/// one lifetime parameter and no other generics.
#[proc_macro_attribute]
pub fn make_varule(argument: TokenStream, item: TokenStream) -> TokenStream {
    bridge::expand(MacroKind::MakeVarUle, Some(argument), item)
}

include!("helper_attributes.rs");
