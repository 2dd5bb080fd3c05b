//! A small sorted map whose keys and values are stored in zero-copy containers.

use crate::debug_list::DebugList;
pub use crate::lazy_map::{LazyKestMap, LazyMapStore};
use crate::row::KestRow;
use crate::slice::KestSlice;
pub use crate::stored_map::{KestMapULE, StoredContainer};
use crate::ule::{try_encode_varule_to_box, AsULE, EncodeAsVarULE, UleError, VarULE, ULE};
use crate::ule::{CharULE, I128ULE, I16ULE, I32ULE, I64ULE, U128ULE, U16ULE, U32ULE, U64ULE};
use crate::vecs::{IndexOverflow, VarKestFormat, VarKestRow, VarKestSlice};
use alloc::borrow::Cow;
use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec::Vec;
use core::cmp::Ordering;
use core::fmt;
use core::marker::PhantomData;
use core::ops::Deref;

/// Names the containers that store a type as a key or value of a [`KestMap`].
///
/// `Container` holds many values and dereferences to `Slice`; a lookup yields a
/// `&GetType` (the stored form), which converts to an `OwnedType`.
pub trait KestMapKV<'a> {
    /// The owning-or-borrowing container of many values.
    type Container;
    /// The borrowed, unsized form of the container.
    type Slice: ?Sized;
    /// The stored form of one value.
    type GetType: ?Sized;
    /// An owned value converted from the stored form.
    type OwnedType;
}

/// A container that a [`KestMap`] keeps its keys or values in: a row, or the slice it
/// dereferences to (the containers of a [`KestMapULE`]).
pub trait MapStore {
    /// The stored form of one element.
    type Item: ?Sized;
    /// An owned element converted from the stored form.
    type Owned;
    /// The number of elements.
    fn store_len(&self) -> usize;
    /// The element at `index`.
    fn store_get(&self, index: usize) -> Option<&Self::Item>;
    /// Converts a stored element into an owned one.
    fn store_to_owned(item: &Self::Item) -> Self::Owned;
    /// An element as the container's own reading methods give it: the value itself for
    /// fixed-size elements, a reference for variable-size ones.
    type Plain<'s>
    where
        Self: 's;
    /// The element at `index`, read as [`MapStore::Plain`].
    fn store_get_plain(&self, index: usize) -> Option<Self::Plain<'_>>;
    /// The position of `key` among the elements, stored keys in increasing order; the
    /// contract of `<[T]>::binary_search_by` over [`KeyLookup::compare_key`].
    #[inline]
    fn store_search_key<Q: ?Sized>(&self, key: &Q) -> Result<usize, usize>
    where
        Self::Item: KeyLookup<Q>,
    {
        self.store_search_by(|probe| probe.compare_key(key))
    }
    /// Binary search of the elements with `f`, which compares an element with the
    /// sought one; the contract of `<[T]>::binary_search_by`.
    fn store_search_by(&self, mut f: impl FnMut(&Self::Item) -> Ordering) -> Result<usize, usize> {
        crate::search::binary_search_by_position(self.store_len(), |i| {
            self.store_get(i).map_or(Ordering::Greater, &mut f)
        })
    }
}

/// A stored key that keys of type `Q` can be looked up against: the stored form itself,
/// or a plain value of a primitive type (`u32` for a stored [`U32ULE`],
/// `String` for a stored `str`).
///
/// The comparison must agree with the stored keys' order, which is that of the values.
pub trait KeyLookup<Q: ?Sized> {
    /// How this stored key compares with `key`.
    fn compare_key(&self, key: &Q) -> Ordering;

    /// The position of `key` among `keys`, stored keys in increasing order, with the
    /// contract of `<[T]>::binary_search_by` over [`KeyLookup::compare_key`], which is
    /// what this does unless an implementation searches faster.
    #[inline]
    fn search_keys(keys: &[Self], key: &Q) -> Result<usize, usize>
    where
        Self: Sized,
    {
        keys.binary_search_by(|probe| probe.compare_key(key))
    }
}

impl<S: Ord + ?Sized> KeyLookup<S> for S {
    #[inline]
    fn compare_key(&self, key: &S) -> Ordering {
        self.cmp(key)
    }
}

macro_rules! plain_key_lookup {
    ($($ule:ty => $t:ty),*) => {$(
        impl KeyLookup<$t> for $ule {
            #[inline]
            fn compare_key(&self, key: &$t) -> Ordering {
                self.get().cmp(key)
            }

            #[inline]
            fn search_keys(keys: &[Self], key: &$t) -> Result<usize, usize> {
                <$ule>::search(keys, *key)
            }
        }
    )*};
}

plain_key_lookup!(
    U16ULE => u16, U32ULE => u32, U64ULE => u64, U128ULE => u128,
    I16ULE => i16, I32ULE => i32, I64ULE => i64, I128ULE => i128
);

impl KeyLookup<char> for CharULE {
    #[inline]
    fn compare_key(&self, key: &char) -> Ordering {
        self.get().cmp(key)
    }
}

macro_rules! text_key_lookup {
    ($($t:ty),*) => {$(
        impl KeyLookup<$t> for str {
            #[inline]
            fn compare_key(&self, key: &$t) -> Ordering {
                self.cmp(&**key)
            }
        }
    )*};
}

text_key_lookup!(String, &str, &String, Box<str>, Cow<'_, str>);

impl<T: ULE + Ord> KeyLookup<Vec<T>> for [T] {
    #[inline]
    fn compare_key(&self, key: &Vec<T>) -> Ordering {
        self.cmp(key.as_slice())
    }
}

/// A container that can be built from a slice of `E`.
pub trait MapStoreFrom<E>: MapStore + Sized {
    /// The stored form of one element on its own, ordered as it is in the container, or
    /// an error when the element has no encoding.
    fn store_one(item: &E) -> Result<Box<Self::Item>, IndexOverflow>;
    /// Builds the container from `items`, in order, or fails when they do not fit its
    /// index format.
    fn try_store_from(items: &[E]) -> Result<Self, IndexOverflow>;
}

impl<T: AsULE> MapStore for KestSlice<T> {
    type Item = T::ULE;
    type Owned = T;
    fn store_len(&self) -> usize {
        self.len()
    }
    fn store_get(&self, index: usize) -> Option<&T::ULE> {
        self.as_ule_slice().get(index)
    }
    fn store_to_owned(item: &T::ULE) -> T {
        T::from_unaligned(*item)
    }
    type Plain<'s>
        = T
    where
        Self: 's;
    fn store_get_plain(&self, index: usize) -> Option<T> {
        self.get(index)
    }
    #[inline]
    fn store_search_by(&self, f: impl FnMut(&T::ULE) -> Ordering) -> Result<usize, usize> {
        self.as_ule_slice().binary_search_by(f)
    }
    #[inline]
    fn store_search_key<Q: ?Sized>(&self, key: &Q) -> Result<usize, usize>
    where
        T::ULE: KeyLookup<Q>,
    {
        KeyLookup::search_keys(self.as_ule_slice(), key)
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> MapStore for VarKestSlice<T, F> {
    type Item = T;
    type Owned = Box<T>;
    fn store_len(&self) -> usize {
        self.len()
    }
    fn store_get(&self, index: usize) -> Option<&T> {
        self.get(index)
    }
    fn store_to_owned(item: &T) -> Box<T> {
        item.to_boxed()
    }
    type Plain<'s>
        = &'s T
    where
        Self: 's;
    fn store_get_plain(&self, index: usize) -> Option<&T> {
        self.get(index)
    }
    #[inline]
    fn store_search_by(&self, f: impl FnMut(&T) -> Ordering) -> Result<usize, usize> {
        self.binary_search_by(f)
    }
}

impl<T: AsULE> MapStore for KestRow<'_, T> {
    type Item = T::ULE;
    type Owned = T;
    fn store_len(&self) -> usize {
        self.len()
    }
    fn store_get(&self, index: usize) -> Option<&T::ULE> {
        self.as_ule_slice().get(index)
    }
    fn store_to_owned(item: &T::ULE) -> T {
        T::from_unaligned(*item)
    }
    type Plain<'s>
        = T
    where
        Self: 's;
    fn store_get_plain(&self, index: usize) -> Option<T> {
        self.get(index)
    }
    #[inline]
    fn store_search_by(&self, f: impl FnMut(&T::ULE) -> Ordering) -> Result<usize, usize> {
        self.as_ule_slice().binary_search_by(f)
    }
    #[inline]
    fn store_search_key<Q: ?Sized>(&self, key: &Q) -> Result<usize, usize>
    where
        T::ULE: KeyLookup<Q>,
    {
        KeyLookup::search_keys(self.as_ule_slice(), key)
    }
}

impl<T: AsULE> MapStoreFrom<T> for KestRow<'_, T> {
    fn store_one(item: &T) -> Result<Box<T::ULE>, IndexOverflow> {
        Ok(Box::new(item.to_unaligned()))
    }
    fn try_store_from(items: &[T]) -> Result<Self, IndexOverflow> {
        Ok(KestRow::alloc_from_slice(items))
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> MapStore for VarKestRow<'_, T, F> {
    type Item = T;
    type Owned = Box<T>;
    fn store_len(&self) -> usize {
        self.len()
    }
    fn store_get(&self, index: usize) -> Option<&T> {
        self.get(index)
    }
    fn store_to_owned(item: &T) -> Box<T> {
        item.to_boxed()
    }
    type Plain<'s>
        = &'s T
    where
        Self: 's;
    fn store_get_plain(&self, index: usize) -> Option<&T> {
        self.get(index)
    }
    #[inline]
    fn store_search_by(&self, f: impl FnMut(&T) -> Ordering) -> Result<usize, usize> {
        self.binary_search_by(f)
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>> MapStoreFrom<E>
    for VarKestRow<'_, T, F>
{
    fn store_one(item: &E) -> Result<Box<T>, IndexOverflow> {
        try_encode_varule_to_box(item)
    }
    fn try_store_from(items: &[E]) -> Result<Self, IndexOverflow> {
        VarKestRow::try_from_elements(items)
    }
}

/// A map from keys `K` to values `V`, kept as two containers of equal length with the keys
/// in strictly increasing order of their stored forms, looked up by binary search.
///
/// The containers are those that [`KestMapKV`] names for `K` and `V` unless `KC` and `VC`
/// say otherwise: for instance `VarKestRow<'a, V, Index16>` for values stored with the
/// compact index (two bytes less per value, but 65535 entries at most and 64 KiB for all
/// values but the last). The default containers of variable-size keys and values use the
/// lists' default index, [`Index32`](crate::vecs::Index32).
///
/// ```
/// use kestrow::maps::KestMap;
/// use kestrow::{KestRow, VarKestRow};
///
/// let names: KestMap<u32, str> = KestMap::from_pairs([(20, "bea"), (10, "al"), (30, "cy")]);
/// assert_eq!(names.get(&20), Some("bea"));
/// assert_eq!(names.get(&25), None);
/// assert_eq!(names.iter().collect::<Vec<_>>(), [(10, "al"), (20, "bea"), (30, "cy")]);
///
/// // Stored as two containers, whose bytes make a map again without copying.
/// let (keys, values) = names.into_parts();
/// let (key_bytes, value_bytes) = (keys.as_bytes().to_vec(), values.as_bytes().to_vec());
/// let borrowed: KestMap<u32, str> = KestMap::from_parts(
///     KestRow::parse_bytes(&key_bytes).unwrap(),
///     VarKestRow::parse_bytes(&value_bytes).unwrap(),
/// )
/// .unwrap();
/// assert_eq!(borrowed.get(&30), Some("cy"));
///
/// // Values read as the lists read them: fixed-size ones by value, the others by
/// // reference into the map's bytes; `get_stored` gives the stored form of either.
/// let ages: KestMap<str, u32> = KestMap::from_pairs([("al", 31u32), ("bea", 27)]);
/// assert_eq!(ages.get("bea"), Some(27));
/// assert_eq!(ages.get_stored("bea"), Some(&kestrow::ule::U32ULE::new(27)));
/// for (name, age) in &ages {
///     assert!(name.len() <= 3 && age > 20);
/// }
/// ```
///
/// Reading: [`get`](KestMap::get) and [`iter`](KestMap::iter) (or `for .. in &map`);
/// [`get_stored`](KestMap::get_stored) and [`iter_stored`](KestMap::iter_stored) for the
/// stored forms. `get_owned` and `entries`, from earlier versions, still work and are
/// deprecated: `entries` is `iter`, and `get_owned` is `get` for fixed-size values.
pub struct KestMap<
    'a,
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC = <K as KestMapKV<'a>>::Container,
    VC = <V as KestMapKV<'a>>::Container,
> {
    keys: KC,
    values: VC,
    types: Marker<'a, K, V>,
}

/// Ties a map to its lifetime and its key and value types, which only name its containers.
type Marker<'a, K, V> = PhantomData<(&'a (), fn(&K, &V))>;

impl<'a, K, V, KC, VC> KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore<Item = K::GetType, Owned = K::OwnedType> + Deref,
    VC: MapStore<Item = V::GetType, Owned = V::OwnedType> + Deref,
    K::GetType: Ord,
{
    /// A map over existing containers, for instance ones parsed from bytes without
    /// copying. Fails unless both have the same length and the keys strictly increase.
    pub fn from_parts(keys: KC, values: VC) -> Result<Self, UleError> {
        let len = keys.store_len();
        let sorted = (1..len).all(|i| match (keys.store_get(i - 1), keys.store_get(i)) {
            (Some(a), Some(b)) => a < b,
            _ => false,
        });
        if !sorted || values.store_len() != len {
            return Err(UleError::parse::<Self>());
        }
        Ok(KestMap {
            keys,
            values,
            types: PhantomData,
        })
    }

    /// A map of the given pairs. When a key occurs more than once, its last value is kept.
    ///
    /// Panics when the keys or the values do not fit their containers' index format: use
    /// [`KestMap::try_from_pairs`] where that can happen.
    #[track_caller]
    pub fn from_pairs<KE, VE>(pairs: impl IntoIterator<Item = (KE, VE)>) -> Self
    where
        KC: MapStoreFrom<KE>,
        VC: MapStoreFrom<VE>,
    {
        match Self::try_from_pairs(pairs) {
            Ok(map) => map,
            Err(e) => e.panic_in_map(),
        }
    }

    /// A map of the given pairs, or an error when the keys or the values do not fit their
    /// containers' index format. When a key occurs more than once, its last value is kept.
    pub fn try_from_pairs<KE, VE>(
        pairs: impl IntoIterator<Item = (KE, VE)>,
    ) -> Result<Self, IndexOverflow>
    where
        KC: MapStoreFrom<KE>,
        VC: MapStoreFrom<VE>,
    {
        let (keys, values): (Vec<KE>, Vec<VE>) = pairs.into_iter().unzip();
        // Order by the stored forms, which is the order lookups use.
        let stored = keys
            .iter()
            .map(KC::store_one)
            .collect::<Result<Vec<Box<K::GetType>>, _>>()?;
        let mut order: Vec<usize> = (0..keys.len()).collect();
        order.sort_by(|&a, &b| stored[a].cmp(&stored[b]));
        // Of equal keys (adjacent after a stable sort), keep the last given.
        let mut keep: Vec<usize> = Vec::with_capacity(order.len());
        for i in order {
            match keep.last_mut() {
                Some(last) if stored[*last] == stored[i] => *last = i,
                _ => keep.push(i),
            }
        }
        let keys = select(keys, &keep);
        let values = select(values, &keep);
        Ok(KestMap {
            keys: KC::try_store_from(&keys)?,
            values: VC::try_store_from(&values)?,
            types: PhantomData,
        })
    }

    /// The number of entries.
    pub fn len(&self) -> usize {
        self.keys.store_len()
    }

    /// Whether the map is empty.
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// The value stored for `key`, read as the map's lists read their elements: the
    /// plain value for a fixed-size `V` (a `u32`, a `char`, a `make_ule` struct), a
    /// reference into the map's bytes for a variable-size one (a `&str`, a
    /// `&FooULE`). The key may be given in its stored form or, for primitive keys, as
    /// the plain value: `map.get(&20u32)` and `map.get("name")` (see [`KeyLookup`]).
    ///
    /// This and [`KestMap::iter`] are the ways to read a map; [`KestMap::get_stored`]
    /// and [`KestMap::iter_stored`] give the stored forms instead, which only differ for
    /// fixed-size types (a `&U32ULE` for a `u32`).
    #[inline]
    pub fn get<Q: ?Sized>(&self, key: &Q) -> Option<VC::Plain<'_>>
    where
        K::GetType: KeyLookup<Q>,
    {
        let index = self.keys.store_search_key(key).ok()?;
        self.values.store_get_plain(index)
    }

    /// The value whose key `cmp` reports as equal, read as [`KestMap::get`] reads it;
    /// `cmp` compares a stored key with the sought one and must agree with the keys'
    /// order.
    #[inline]
    pub fn get_by(&self, cmp: impl FnMut(&K::GetType) -> Ordering) -> Option<VC::Plain<'_>> {
        let index = self.keys.store_search_by(cmp).ok()?;
        self.values.store_get_plain(index)
    }

    /// The value stored for `key`, in its stored form: `&V::ULE` for a fixed-size `V`.
    #[inline]
    pub fn get_stored<Q: ?Sized>(&self, key: &Q) -> Option<&V::GetType>
    where
        K::GetType: KeyLookup<Q>,
    {
        let index = self.position(key)?;
        self.values.store_get(index)
    }

    /// The index of `key` among the keys (and of its value among the values), found by
    /// binary search.
    #[inline]
    pub fn position<Q: ?Sized>(&self, key: &Q) -> Option<usize>
    where
        K::GetType: KeyLookup<Q>,
    {
        self.keys.store_search_key(key).ok()
    }

    /// The value stored for `key`, converted to its owned type: the plain value for a
    /// fixed-size `V`, a box for a variable-size one.
    #[doc(hidden)]
    #[deprecated(note = "use `get`, which reads a fixed-size value as this did, and \
                         `Box::from` or `to_owned` on a variable-size one")]
    pub fn get_owned<Q: ?Sized>(&self, key: &Q) -> Option<V::OwnedType>
    where
        K::GetType: KeyLookup<Q>,
    {
        self.get_stored(key).map(VC::store_to_owned)
    }

    /// Whether `key` has a value.
    #[inline]
    pub fn contains_key<Q: ?Sized>(&self, key: &Q) -> bool
    where
        K::GetType: KeyLookup<Q>,
    {
        self.position(key).is_some()
    }

    /// The entries in key order, read as [`KestMap::get`] reads values: plain values for
    /// fixed-size keys and values (a `u32`), references for variable-size ones (a
    /// `&str`). `for (key, value) in &map` is the same.
    #[inline]
    pub fn iter(&self) -> KestMapIter<'_, KC, VC> {
        KestMapIter::new(&self.keys, &self.values)
    }

    /// The entries in key order, in their stored forms.
    pub fn iter_stored(
        &self,
    ) -> impl ExactSizeIterator<Item = (&K::GetType, &V::GetType)> + DoubleEndedIterator + '_ {
        (0..self.len()).map(
            move |i| match (self.keys.store_get(i), self.values.store_get(i)) {
                (Some(k), Some(v)) => (k, v),
                _ => unreachable!("keys and values have the same length"),
            },
        )
    }

    /// The entries in key order; the same as [`KestMap::iter`].
    #[doc(hidden)]
    #[deprecated(note = "use `iter`, which reads entries as this did")]
    pub fn entries(&self) -> KestMapIter<'_, KC, VC> {
        self.iter()
    }

    /// The keys, as their borrowed container.
    pub fn keys(&self) -> &KC::Target {
        &self.keys
    }

    /// The values, in key order, as their borrowed container.
    pub fn values(&self) -> &VC::Target {
        &self.values
    }

    /// The two containers.
    pub fn into_parts(self) -> (KC, VC) {
        (self.keys, self.values)
    }
}

/// The iterator of [`KestMap::iter`]: the entries in key order, read as the key and value
/// containers read their elements ([`MapStore::Plain`]).
pub struct KestMapIter<'s, KC: ?Sized, VC: ?Sized> {
    keys: &'s KC,
    values: &'s VC,
    front: usize,
    back: usize,
}

impl<'s, KC: MapStore + ?Sized, VC: MapStore + ?Sized> KestMapIter<'s, KC, VC> {
    /// The entries of `keys` and `values`, pairs of the elements at the same index.
    #[inline]
    pub(crate) fn new(keys: &'s KC, values: &'s VC) -> Self {
        KestMapIter {
            keys,
            values,
            front: 0,
            back: keys.store_len().min(values.store_len()),
        }
    }

    /// Entry `index`, which both containers hold.
    #[inline]
    fn entry(&self, index: usize) -> (KC::Plain<'s>, VC::Plain<'s>) {
        match (
            self.keys.store_get_plain(index),
            self.values.store_get_plain(index),
        ) {
            (Some(k), Some(v)) => (k, v),
            _ => unreachable!("keys and values have the same length"),
        }
    }
}

impl<'s, KC: MapStore + ?Sized, VC: MapStore + ?Sized> Iterator for KestMapIter<'s, KC, VC> {
    type Item = (KC::Plain<'s>, VC::Plain<'s>);

    #[inline]
    fn next(&mut self) -> Option<Self::Item> {
        if self.front == self.back {
            return None;
        }
        self.front += 1;
        Some(self.entry(self.front - 1))
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        let n = self.back - self.front;
        (n, Some(n))
    }
}

impl<KC: MapStore + ?Sized, VC: MapStore + ?Sized> DoubleEndedIterator for KestMapIter<'_, KC, VC> {
    #[inline]
    fn next_back(&mut self) -> Option<Self::Item> {
        if self.front == self.back {
            return None;
        }
        self.back -= 1;
        Some(self.entry(self.back))
    }
}

impl<KC: MapStore + ?Sized, VC: MapStore + ?Sized> ExactSizeIterator for KestMapIter<'_, KC, VC> {}

impl<KC: ?Sized, VC: ?Sized> Clone for KestMapIter<'_, KC, VC> {
    fn clone(&self) -> Self {
        KestMapIter { ..*self }
    }
}

impl<'s, KC: MapStore + ?Sized, VC: MapStore + ?Sized> fmt::Debug for KestMapIter<'s, KC, VC>
where
    KC::Plain<'s>: fmt::Debug,
    VC::Plain<'s>: fmt::Debug,
{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let rest = (self.front..self.back).map(|i| self.entry(i));
        f.debug_tuple("KestMapIter")
            .field(&DebugList(rest))
            .finish()
    }
}

impl<'s, 'a, K, V, KC, VC> IntoIterator for &'s KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore<Item = K::GetType, Owned = K::OwnedType> + Deref,
    VC: MapStore<Item = V::GetType, Owned = V::OwnedType> + Deref,
    K::GetType: Ord,
{
    type Item = (KC::Plain<'s>, VC::Plain<'s>);
    type IntoIter = KestMapIter<'s, KC, VC>;

    #[inline]
    fn into_iter(self) -> Self::IntoIter {
        self.iter()
    }
}

impl<'a, K: KestMapKV<'a> + ?Sized, V: KestMapKV<'a> + ?Sized, KC, VC> KestMap<'a, K, V, KC, VC> {
    /// The two containers, borrowed.
    pub(crate) fn containers(&self) -> (&KC, &VC) {
        (&self.keys, &self.values)
    }

    /// A map over containers that were validated as one: as many values as keys, the
    /// keys strictly increasing.
    pub(crate) fn from_valid_parts(keys: KC, values: VC) -> Self {
        KestMap {
            keys,
            values,
            types: PhantomData,
        }
    }
}

// Maps compare as sequences of entries in key order, by their stored forms, as the
// standard library's ordered maps do.
impl<'a, K, V, KC, VC> PartialEq for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
    KC::Item: PartialEq,
    VC::Item: PartialEq,
{
    fn eq(&self, other: &Self) -> bool {
        self.keys.store_len() == other.keys.store_len()
            && stored_entries(self).eq(stored_entries(other))
    }
}

impl<'a, K, V, KC, VC> Eq for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
    KC::Item: Eq,
    VC::Item: Eq,
{
}

impl<'a, K, V, KC, VC> PartialOrd for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
    KC::Item: PartialOrd,
    VC::Item: PartialOrd,
{
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        stored_entries(self).partial_cmp(stored_entries(other))
    }
}

impl<'a, K, V, KC, VC> Ord for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
    KC::Item: Ord,
    VC::Item: Ord,
{
    fn cmp(&self, other: &Self) -> Ordering {
        stored_entries(self).cmp(stored_entries(other))
    }
}

impl<'a, K, V, KC, VC> core::hash::Hash for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
    KC::Item: core::hash::Hash,
    VC::Item: core::hash::Hash,
{
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        state.write_usize(self.keys.store_len());
        stored_entries(self).for_each(|entry| entry.hash(state));
    }
}

/// The entries of `map` in their stored forms, for the comparisons, which need no bound
/// on the map's key order.
fn stored_entries<'m, 'a, K, V, KC, VC>(
    map: &'m KestMap<'a, K, V, KC, VC>,
) -> impl Iterator<Item = (&'m KC::Item, &'m VC::Item)> + use<'m, 'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
{
    (0..map.keys.store_len())
        .map_while(|i| Some((map.keys.store_get(i)?, map.values.store_get(i)?)))
}

/// The elements of `items` at the positions `keep`, in that order.
fn select<E>(items: Vec<E>, keep: &[usize]) -> Vec<E> {
    let mut slots: Vec<Option<E>> = items.into_iter().map(Some).collect();
    keep.iter().filter_map(|&i| slots[i].take()).collect()
}

impl<'a, K, V, KC, VC> Clone for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: Clone,
    VC: Clone,
{
    fn clone(&self) -> Self {
        KestMap {
            keys: self.keys.clone(),
            values: self.values.clone(),
            types: PhantomData,
        }
    }
}

impl<'a, K, V, KC, VC> fmt::Debug for KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: MapStore,
    VC: MapStore,
    KC::Item: fmt::Debug,
    VC::Item: fmt::Debug,
{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let entries = (0..self.keys.store_len())
            .filter_map(|i| Some((self.keys.store_get(i)?, self.values.store_get(i)?)));
        f.debug_map().entries(entries).finish()
    }
}

macro_rules! fixed_size_kv {
    ($($t:ty),*) => {$(
        impl<'a> KestMapKV<'a> for $t {
            type Container = KestRow<'a, $t>;
            type Slice = KestSlice<$t>;
            type GetType = <$t as AsULE>::ULE;
            type OwnedType = $t;
        }
    )*};
}

fixed_size_kv!(u8, u16, u32, u64, u128, i8, i16, i32, i64, i128, bool, char);

impl<'a> KestMapKV<'a> for str {
    type Container = VarKestRow<'a, str>;
    type Slice = VarKestSlice<str>;
    type GetType = str;
    type OwnedType = Box<str>;
}

impl<'a, T: ULE> KestMapKV<'a> for [T] {
    type Container = VarKestRow<'a, [T]>;
    type Slice = VarKestSlice<[T]>;
    type GetType = [T];
    type OwnedType = Box<[T]>;
}

#[cfg(test)]
mod tests {
    use super::KestMap;
    use crate::vecs::reads_in;
    use crate::{KestRow, VarKestRow};
    use std::format;
    use std::prelude::rust_2021::*;

    #[test]
    fn lookups_read_a_logarithmic_part_of_the_index() {
        let n = 1000;
        let names: Vec<String> = (0..n).map(|i| format!("name{i:04}")).collect();
        let map: KestMap<str, u32> = KestMap::from_pairs(names.iter().map(|s| (s.as_str(), 1)));
        let (keys, values) = map.into_parts();
        let keys = VarKestRow::<str>::parse_bytes(keys.as_bytes()).unwrap();
        let values = KestRow::<u32>::parse_bytes(values.as_bytes()).unwrap();

        let mut map = None;
        let check = reads_in(|| map = KestMap::<str, u32>::from_parts(keys, values).ok());
        let map = map.expect("sorted keys");
        assert!(check <= 6 * n, "the order check read {check}");
        // Ten probes of a binary search, each reading the count and two starts.
        for name in [&names[0], &names[n / 2], &names[n - 1]] {
            let lookup = reads_in(|| assert!(map.contains_key(name.as_str())));
            assert!(lookup <= 3 * 11, "{name}: {lookup} reads");
        }
    }
}
