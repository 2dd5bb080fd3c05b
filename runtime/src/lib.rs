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
//! Indexed lists store their count and element starts in the numbers of an index format:
//! [`vecs::Index32`] by default, which reaches 4 GiB, or [`vecs::Index16`], the compact
//! choice, two bytes less per element. Two index bytes reach 65535: that many elements,
//! and 64 KiB for the elements before the last. The unsized fields of a `make_varule`
//! struct sit behind a two-byte index unless `#[kestrow::format(..)]` says otherwise, so
//! they may take 64 KiB before the last. Building past a format's reach is an error from
//! the `try_` forms
//! ([`ule::try_encode_varule_to_box`], [`VarKestRow::try_from_elements`],
//! [`maps::KestMap::try_from_pairs`], [`VarKestCow::try_from_encodeable`]) and a panic
//! from the others, whose message names the wider format to use.
//!
//! The derives and attribute macros of `kestrow_derive` generate code against the names
//! in this crate; generated code always names them by full path.
//!
//! ```
//! use kestrow::ule::{encode_varule_to_box, try_encode_varule_to_box, VarULE};
//! use kestrow::KestRow;
//! use std::borrow::Cow;
//!
//! #[kestrow::make_varule(PlayerULE)]
//! #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
//! pub struct Player<'a> {
//!     pub id: u32,
//!     pub name: Cow<'a, str>,
//!     pub scores: KestRow<'a, u16>,
//! }
//!
//! let player = Player { id: 7, name: "ada".into(), scores: KestRow::from(vec![3, 9]) };
//! let boxed: Box<PlayerULE> = encode_varule_to_box(&player);
//!
//! // Untrusted bytes are validated once, then read in place.
//! let parsed = PlayerULE::parse_bytes(boxed.as_bytes()).unwrap();
//! assert_eq!(parsed.id, 7);
//! assert_eq!(parsed.name(), "ada");
//! assert_eq!(parsed.scores().get(1), Some(9));
//! let back = Player::from(parsed);
//! assert!(matches!(back.name, Cow::Borrowed("ada")));
//!
//! // A name that pushes the scores past 64 KiB needs four-byte field starts.
//! let long = Player { name: "a".repeat(70_000).into(), ..player };
//! match try_encode_varule_to_box::<_, PlayerULE>(&long) {
//!     Ok(_) => unreachable!("70,000 bytes do not fit two index bytes"),
//!     Err(error) => assert!(error.is_fields()),
//! }
//! ```
//!
//! # Features
//!
//! The crate is `no_std` and needs `alloc`. `std` (on by default) only enables the
//! standard library in the optional dependencies; `serde` adds `Serialize` and
//! `Deserialize` for the containers, with serde's `alloc` support alone unless `std` is on.
//! `derive` re-exports the macros of `kestrow_derive`, so that this crate is the only
//! dependency: `#[derive(kestrow::ULE)]`, `#[derive(kestrow::VarULE)]`,
//! `#[kestrow::make_ule(..)]`, `#[kestrow::make_varule(..)]`, and the helper attributes
//! `kestrow::skip_derive` and `kestrow::format` (which report where they belong when no
//! macro reads them).

#![no_std]
// docs.rs (nightly) labels what each feature adds.
#![cfg_attr(docsrs, feature(doc_cfg))]
#![forbid(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]

extern crate alloc;
#[cfg(test)]
extern crate std;

pub mod maps;
pub mod ule;
pub mod vecs;

#[doc(hidden)]
#[path = "reexport.rs"]
pub mod __kestrow_internal_reexport;

mod companion;
mod cow;
mod debug_list;
mod kest_from;
mod lazy_map;
mod lazy_slice;
mod row;
mod search;
mod slice;
mod stored_map;

#[cfg(feature = "serde")]
mod serde_impls;

pub use cow::VarKestCow;
pub use kest_from::KestFrom;
pub use lazy_slice::LazyKestSlice;
pub use row::KestRow;
pub use slice::{KestSlice, KestSliceIter};
pub use vecs::{LazyVarKestSlice, VarKestRow, VarKestSlice, VarKestSliceIter};

// The macros, with the `derive` feature. `skip_derive` and `format` are
// helper attributes of `make_ule`/`make_varule`, which report an error when
// the compiler resolves them on their own. `derive` has no such stand-in: it
// would take the place of the built-in `#[derive(..)]` in every module that
// glob-imports this crate.
#[cfg(feature = "derive")]
pub use kestrow_derive::{format, make_ule, make_varule, skip_derive, VarULE, ULE};
