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
///
/// # What it writes
///
/// For `struct Header { version: u8, count: kestrow::ule::U32ULE }`, abridged:
///
/// ```text
/// unsafe impl ::kestrow::ule::ULE for Header {
///     const ANY_BYTES_VALID: ::core::primitive::bool =
///         <u8 as ::kestrow::ule::ULE>::ANY_BYTES_VALID && <::kestrow::ule::U32ULE as ::kestrow::ule::ULE>::ANY_BYTES_VALID;
///
///     #[inline]
///     fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
///         let __kestrow_size = ::core::mem::size_of::<Self>();
///         if bytes.len() % __kestrow_size != 0 {
///             return ::core::result::Result::Err(::kestrow::ule::UleError::length::<Self>(bytes.len()));
///         }
///         if <Self as ::kestrow::ule::ULE>::ANY_BYTES_VALID {
///             return ::core::result::Result::Ok(());
///         }
///         let __kestrow_size_0 = ::core::mem::size_of::<u8>();
///         let __kestrow_offset_0 = 0 + __kestrow_size_0;
///         // ... the same for `count`, ending at __kestrow_offset_1 ...
///         // Blocks of 16 headers: every field of every header checked, no exit
///         // in between; at the first block that fails, or for the headers
///         // after the last whole block, one header at a time:
///         for bytes in __kestrow_rest.chunks_exact(__kestrow_size) {
///             if let ::core::option::Option::Some(bytes) = bytes.get(0..__kestrow_offset_0) {
///                 <u8 as ::kestrow::ule::ULE>::validate_bytes(bytes)?;
///             } else {
///                 return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>());
///             }
///             // ... `count` on __kestrow_offset_0..__kestrow_offset_1 ...
///         }
///         ::core::result::Result::Ok(())
///     }
/// }
/// ```
///
/// A length that is not a multiple of the size is refused first; when no
/// field needs a check (integers only), that is all there is, in debug builds
/// too. `kestrow-expand` prints the whole output of any use.
///
/// The code works wherever the user's code does: prelude names and standard
/// macros are written as `::core::...` paths and the runtime as
/// `::kestrow::...`, found among the crate's dependencies in every edition
/// (so a crate depends on the runtime under the name `kestrow`, and a module
/// of its own by that name changes nothing the generated code trusts). The
/// sizes and offsets are locals with mixed-site hygiene, so that a field type
/// naming a constant of the user's (`SIZE`, or any other name) means that
/// constant. No item is declared inside a generated function, and the output
/// raises no rustc or clippy warning, in any edition.
///
/// # Errors
///
/// Checked in this order, each at the part of the item at fault:
///
/// - `must be applied to a #[repr(C, packed)] or #[repr(transparent)] type`
///   (the whole item);
/// - `must be applied to a struct without any generics` (the generic
///   parameters);
/// - `must be applied to a struct` (the whole item);
/// - `must be applied to a non-empty struct` (the whole item).
///
/// A field whose type is not a `ULE` type (a plain `u32`) is the compiler's
/// `` `u32` is not an unaligned (`ULE`) type ``, with a note naming
/// `<u32 as kestrow::ule::AsULE>::ULE` (`kestrow::ule::U32ULE`). The UI tests
/// under `tests/ui/ule/` and `tests/ui/mistakes/` hold each message as rustc
/// prints it. The same holds for [`VarULE`](macro@VarULE), whose tests are
/// under `tests/ui/varule/`.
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
///
/// `from_bytes_unchecked` gives the pointer to the bytes the tail's length,
/// taken through pointer casts. The errors are those of
/// [`ULE`](macro@ULE#errors), in the same order (`tests/ui/varule/`).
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
///
/// # What it writes
///
/// For `struct Point { x: i32, y: i32 }` with `#[kestrow::derive(Debug)]`,
/// abridged:
///
/// ```text
/// pub struct Point { pub x: i32, pub y: i32 }        // re-emitted, helper attributes removed
/// impl kestrow::ule::AsULE for Point { type ULE = PointULE; /* to_unaligned, from_unaligned */ }
/// #[repr(C, packed)]
/// #[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]
/// pub struct PointULE {
///     pub x: <i32 as kestrow::ule::AsULE>::ULE,
///     pub y: <i32 as kestrow::ule::AsULE>::ULE,
/// }
/// unsafe impl kestrow::ule::ULE for PointULE { /* as derive(ULE) */ }
/// impl ::core::cmp::PartialOrd for PointULE { /* ... */ }
/// impl ::core::cmp::Ord for PointULE { /* compares as Point does */ }
/// impl ::core::fmt::Debug for PointULE { /* prints as Point does */ }
/// impl<'a> kestrow::maps::KestMapKV<'a> for Point { /* KestRow<'a, Point>, KestSlice<Point>, ... */ }
/// ```
///
/// For a `#[repr(u8)] enum Level { Low = 0, Mid = 1, High = 2 }`: a one-byte
/// `pub struct LevelULE(kestrow::ule::Discriminant<Level>)` whose validator
/// accepts exactly `0u8`, `1u8` and `2u8`, the `AsULE` conversion, and
/// `pub(crate) fn new_from_u8(value: u8) -> Option<Level>` for the crate that
/// defines the enum. Both checks are a `match` with one arm per variant, each
/// arm carrying its variant's `#[cfg]` (and the `cfg` parts of its
/// `#[cfg_attr]`), so a variant compiled out is not accepted either. A
/// `Discriminant<Level>` is made only from validated bytes or from a `Level`,
/// so no safe code, not even in `Level`'s own module, can build a `LevelULE`
/// that converts to an invalid `Level`.
///
/// # Errors
///
/// Each at the part of the item at fault (`tests/ui/make_ule/`,
/// `tests/ui/mistakes/`):
///
/// - on structs: `must be applied to a struct without any generics`, `must be
///   applied to a struct` (unions), `must be applied to a non-empty struct`; a
///   `String`, `Vec`, `Box`, `Cow` or reference field: `variable size: use
///   #[kestrow::make_varule(..)]`;
/// - on enums: `can only be applied to #[repr(u8)] enums`, `cannot be applied
///   to empty enums`, `can only be applied to enums with dataless variants`,
///   `must be applied to enums with explicit discriminants`, `must be applied
///   to enums with explicit integer discriminants`, `only supports
///   discriminants from 0 to 255`, `must be applied to enums with
///   discriminants filling the range from a minimum to a maximum; could not
///   find [4, 5]`;
/// - helper attributes: `Found unknown derive attribute for #[make_ule]:
///   #[kestrow::skip_derive(ToOwned)]`, `#[make_ule] does not support
///   #[kestrow::derive(Serialize, Deserialize)]`, `#[kestrow::derive(Lazy)] is
///   for #[make_varule]: a #[make_ule] type has a fixed size, and its
///   validation already reads only its own bytes`.
///
/// The up-front checks remove the item, leaving only the error; errors found
/// while generating (a bad enum variant) keep it.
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
///
/// # What it writes
///
/// For `struct Person<'a> { id: u32, name: Cow<'a, str> }`, abridged:
///
/// ```text
/// pub struct Person<'a> { pub id: u32, pub name: Cow<'a, str> }
/// #[repr(C, packed)]
/// pub struct PersonULE { pub id: <u32 as ::kestrow::ule::AsULE>::ULE, pub name: str }
/// unsafe impl<'a> ::kestrow::ule::EncodeAsVarULE<PersonULE> for Person<'a> { /* writes id, then name */ }
/// impl<'a> ::kestrow::__kestrow_internal_reexport::KestFrom<'a, PersonULE> for Person<'a> {
///     /* id read back, name borrowed from the bytes */
/// }
/// impl<'a> ::core::convert::From<&'a PersonULE> for Person<'a> { /* through KestFrom */ }
/// unsafe impl ::kestrow::ule::VarULE for PersonULE { /* as derive(VarULE) */ }
/// // PartialOrd, Ord, PartialEq, Eq, KestMapKV, Debug, ToOwned, Hash for PersonULE
/// ```
///
/// With several variable-size fields the tail is a
/// `kestrow::ule::MultiFieldsULE` and the companion has one getter per field
/// (`fn name(&self) -> &str`). Each companion field and getter carries the
/// `///` docs of the field it stands for.
///
/// # Limits
///
/// - Field types are recognised by a single-segment path: `Cow<'a, str>`
///   with a `use` of the type, not `std::borrow::Cow<'a, str>` (a longer path
///   from `std`, `alloc`, `core` or `kestrow` is an error at the field that
///   names the `use` to add; another crate's type of one of these names is
///   taken for a fixed-size field).
/// - A type of the user's called `Vec`, `String`, `Box` or `Cow` (or an
///   alias, or a `use .. as Vec`) is taken for the standard one: it must
///   `Deref` to the stored type, and the encoder reads the field through that
///   `Deref` once for the length and once for the bytes. A value whose
///   `Deref` gives another length the second time is refused with a "buffer
///   length" panic, never stored half-written.
/// - The field types take at most one lifetime and one type argument:
///   `VarKestRow<'a, str, Index16>` is not recognised; name the stored type
///   with `#[kestrow::varule(..)]`, which takes an identifier (alias a
///   generic stored type first: `type CompactNames = VarKestSlice<str,
///   Index16>;`).
/// - `Vec<T>` and `Box<[T]>` are stored as `[T]`, so `T` must be a `ULE` type
///   (`Vec<kestrow::ule::U32ULE>`); `KestRow<'a, u32>` converts each element.
/// - An `Option` of an `Option` of a variable-size field has no form.
///
/// # Errors
///
/// Each at the part of the item at fault (`tests/ui/make_varule/`,
/// `tests/ui/mistakes/`, `tests/ui/copied/`, `tests/ui/frame/`):
///
/// - `must be applied to a struct without any type or const parameters and
///   at most one lifetime`, `must be applied to a struct without lifetime
///   bounds`, `must be applied to a struct`, `must be applied to a struct
///   with at least one field`;
/// - when no field is variable-size, the last field's classification
///   message, for example `Can only automatically detect corresponding
///   VarULE types for path types that are Cow, KestRow, VarKestRow, Box,
///   String, or Vec`;
/// - `requires its unsized fields to be at the end for tuple structs`, `Can
///   only generate KestFrom impls for types with lifetimes`;
/// - helper attributes: `#[kestrow::derive(..)] takes in a comma separated
///   list of identifiers`, `Found unknown or duplicate attribute for
///   #[make_varule]`, `Can only specify a single VarKestRowFormat via
///   #[kestrow::format(..)]`, `Found multiple #[kestrow::varule()] on one
///   field`, `Found unusable #[kestrow::] attrs on field, only
///   #[kestrow::varule()] supported`;
/// - for both attribute macros: the argument must be exactly one identifier
///   that is not a keyword, and an item that is not a struct, enum or union
///   is refused at its first token; `Self` in a field type is refused.
///
/// What only the type checker knows comes as one trait error whose message
/// the runtime writes: a field type without `AsULE` (`` `Colour` has no
/// unaligned form ``), or a struct with `String`, `Vec` or `Box` fields and the
/// default ordering or `Debug` (`` `Song` cannot be built by borrowing from
/// `SongULE` ``, with notes naming `Cow<'a, str>` / `VarKestRow<'a, T>` and
/// `#[kestrow::skip_derive(Ord)]`; `tests/ui/hints/`).
#[proc_macro_attribute]
pub fn make_varule(argument: TokenStream, item: TokenStream) -> TokenStream {
    bridge::expand(MacroKind::MakeVarUle, Some(argument), item)
}

include!("helper_attributes.rs");
