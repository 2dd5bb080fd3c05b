//! Lazily validated views: opened in constant time, each part checked when it is read.

use super::{AsULE, MultiFieldsULE, UleError, VarULE, ULE};
use crate::vecs::{Index16, LazyVarKestSlice, VarKestFormat, VarKestSlice};
use core::fmt;
use core::marker::PhantomData;

/// A variable-size type with a lazily validated view, [`Lazy<'a, Self>`](Lazy): opened
/// from bytes in constant time, validating each part only when it is read.
///
/// [`VarKestSlice`] has one ([`LazyVarKestSlice`]), and so has every `make_varule`
/// companion that asks for it with `#[kestrow::derive(Lazy)]`: its view has a getter
/// for each field, which checks that field when it is called, and `finish`, which
/// validates the whole record as [`VarULE::parse_bytes`] does. So a file whose top
/// level is a record of lists opens without reading the lists.
///
/// ```
/// use kestrow::ule::{encode_varule_to_box, OpenLazy, VarULE};
/// use kestrow::VarKestRow;
/// use std::borrow::Cow;
///
/// #[kestrow::make_varule(PlaceULE)]
/// #[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
/// pub struct Place<'a> {
///     pub id: u32,
///     pub name: Cow<'a, str>,
/// }
///
/// #[kestrow::make_varule(FileULE)]
/// #[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
/// #[kestrow::derive(Lazy)]
/// pub struct File<'a> {
///     pub version: u32,
///     pub places: VarKestRow<'a, PlaceULE>,
/// }
///
/// let places = [Place { id: 1, name: "Oslo".into() }, Place { id: 2, name: "Bergen".into() }];
/// let file = File { version: 3, places: VarKestRow::from(&places[..]) };
/// let bytes = encode_varule_to_box::<_, FileULE>(&file).as_bytes().to_vec();
///
/// let lazy = FileULE::open_lazy(&bytes).unwrap();
/// assert_eq!(lazy.version().unwrap().get(), 3);
/// let places = lazy.places().unwrap();
/// assert_eq!(&places.get(1).unwrap().unwrap().name, "Bergen");
/// assert!(lazy.finish().is_ok());
/// ```
pub trait OpenLazy: VarULE {
    /// The view.
    type Lazy<'a>: Copy;

    /// Opens `bytes` as a view, checking only what every read needs: for a list its
    /// count, for a record the length of its fixed-size fields and the index of its
    /// variable-size ones. Constant time.
    fn open_lazy(bytes: &[u8]) -> Result<Self::Lazy<'_>, UleError>;
}

/// The lazily validated view of a `T` over bytes borrowed for `'a`.
pub type Lazy<'a, T> = <T as OpenLazy>::Lazy<'a>;

impl<T: VarULE + ?Sized, F: VarKestFormat> OpenLazy for VarKestSlice<T, F> {
    type Lazy<'a> = LazyVarKestSlice<'a, T, F>;

    #[inline]
    fn open_lazy(bytes: &[u8]) -> Result<LazyVarKestSlice<'_, T, F>, UleError> {
        LazyVarKestSlice::open(bytes)
    }
}

/// What a getter of a lazy record returns: the view `V` of its field, or why the field
/// is not valid.
pub type LazyRead<V> = Result<V, UleError>;

/// What a getter of a lazy record returns for a fixed-size field of type `T`: the field
/// as stored, validated.
pub type LazyFixed<'a, T> = LazyRead<&'a <T as AsULE>::ULE>;

/// What a getter of a lazy record returns for a variable-size field, made from the
/// field's bytes: the field validated whole (`&T`), or a lazy list.
pub trait LazyField<'a>: Sized {
    /// Checks `bytes` as this view needs and makes it.
    fn open_field(bytes: &'a [u8]) -> Result<Self, UleError>;
}

impl<'a, T: VarULE + ?Sized> LazyField<'a> for &'a T {
    #[inline]
    fn open_field(bytes: &'a [u8]) -> Result<Self, UleError> {
        T::parse_bytes(bytes)
    }
}

impl<'a, T: VarULE + ?Sized, F: VarKestFormat> LazyField<'a> for LazyVarKestSlice<'a, T, F> {
    #[inline]
    fn open_field(bytes: &'a [u8]) -> Result<Self, UleError> {
        LazyVarKestSlice::open(bytes)
    }
}

/// The bytes of a record `R` whose fields are validated when they are read: fixed-size
/// fields first, `fixed_len` bytes in all, then `N` variable-size fields behind an index
/// of format `F` (a single one without index, as `N = 1`). The lazy view of a
/// `make_varule` companion is a thin wrapper around this, with a getter per field.
///
/// Opening checks that the fixed-size fields fit and, with several variable-size fields,
/// their index (`N - 1` starts, in order and within the bytes), as eager validation does
/// first; [`fixed`](Self::fixed) and [`field`](Self::field) then check one field each.
/// Every check is one that eager validation of `R` makes, with the same error, so a
/// record that it accepts reads the same way, and one whose every field reads without
/// error is one that it accepts.
pub struct LazyFields<'a, R: ?Sized, const N: usize, F: VarKestFormat = Index16> {
    bytes: &'a [u8],
    fixed: &'a [u8],
    fields: &'a MultiFieldsULE<N, F>,
    marker: PhantomData<&'a R>,
}

impl<'a, R: VarULE + ?Sized, const N: usize, F: VarKestFormat> LazyFields<'a, R, N, F> {
    /// Opens `bytes` as a record whose fixed-size fields take `fixed_len` bytes: checks
    /// that they are there and the index of the variable-size fields after them.
    #[inline]
    pub fn open(bytes: &'a [u8], fixed_len: usize) -> Result<Self, UleError> {
        let (Some(fixed), Some(tail)) = (bytes.get(..fixed_len), bytes.get(fixed_len..)) else {
            return Err(UleError::parse::<R>());
        };
        Ok(LazyFields {
            bytes,
            fixed,
            fields: MultiFieldsULE::parse_bytes(tail)?,
            marker: PhantomData,
        })
    }

    /// The fixed-size field at byte `at`, validated as a `U`.
    #[inline]
    pub fn fixed<U: ULE>(&self, at: usize) -> Result<&'a U, UleError> {
        let bytes = at
            .checked_add(core::mem::size_of::<U>())
            .and_then(|end| self.fixed.get(at..end))
            .ok_or_else(UleError::parse::<R>)?;
        Ok(&U::parse_bytes_to_slice(bytes)?[0])
    }

    /// Variable-size field `index`, checked as the view `V` needs.
    ///
    /// Panics if `index >= N`.
    #[inline]
    pub fn field<V: LazyField<'a>>(&self, index: usize) -> Result<V, UleError> {
        V::open_field(self.fields.field(index))
    }

    /// Validates the whole record, as [`VarULE::parse_bytes`] does, and returns it.
    pub fn finish(self) -> Result<&'a R, UleError> {
        R::parse_bytes(self.bytes)
    }

    /// The bytes the record was opened from.
    #[inline]
    pub fn as_bytes(&self) -> &'a [u8] {
        self.bytes
    }
}

impl<R: ?Sized, const N: usize, F: VarKestFormat> Clone for LazyFields<'_, R, N, F> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<R: ?Sized, const N: usize, F: VarKestFormat> Copy for LazyFields<'_, R, N, F> {}

impl<R: ?Sized, const N: usize, F: VarKestFormat> fmt::Debug for LazyFields<'_, R, N, F> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            f,
            "LazyFields<{}>({} bytes)",
            core::any::type_name::<R>(),
            self.bytes.len()
        )
    }
}
