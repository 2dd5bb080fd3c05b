//! A frozen copy of the runtime as it was before its validators and readers were tuned,
//! kept so that the benchmarks can run both side by side. Not for use.
//!
//! Zero-copy storage of values as byte slices that are read in place.
//!
//! Fixed-size values are stored through [`ule::ULE`] types (unaligned, little-endian,
//! alignment 1, every accepted byte pattern a valid value) and variable-size values
//! through [`ule::VarULE`] types. Every type here can be validated from untrusted bytes
//! and then read without copying.
//!
//! Bytes are validated once, when they are parsed, in time linear in their length; reading
//! afterwards validates nothing again, so an element of a [`VarKestSlice`] or a field of a
//! [`ule::MultiFieldsULE`] is found in constant time. A validation error names the type
//! that rejected the bytes: the list itself for a bad count or index, the element's type
//! for a bad element.
//!
//! Indexed lists store their count and element starts in the numbers of an index format,
//! [`vecs::Index16`] by default or [`vecs::Index32`]. Building a list that the format cannot
//! hold is an error from the `try_` constructors ([`VarKestRow::try_from_elements`],
//! [`maps::KestMap::try_from_pairs`]) and a panic from the others.
//!
//! The derives and attribute macros of `kestrow_derive` generate code against the names
//! in this crate; generated code always names them by full path.

#![forbid(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]

pub mod maps;
pub mod ule;
pub mod vecs;

#[doc(hidden)]
#[path = "reexport.rs"]
pub mod __kestrow_internal_reexport;

mod cow;
mod kest_from;
mod row;
mod slice;

pub use cow::VarKestCow;
pub use kest_from::KestFrom;
pub use row::KestRow;
pub use slice::KestSlice;
pub use vecs::{VarKestRow, VarKestSlice};
