//! A small sorted map whose keys and values are stored in zero-copy containers.

use crate::row::KestRow;
use crate::slice::KestSlice;
use crate::ule::{AsULE, EncodeAsVarULE, UleError, VarULE, ULE};
use crate::vecs::{Index16, VarKestFormat, VarKestRow, VarKestSlice};
use core::cmp::Ordering;
use core::fmt;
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

/// A container that a [`KestMap`] keeps its keys or values in.
pub trait MapStore: Sized {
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
}

/// A container that can be built from a slice of `E`.
pub trait MapStoreFrom<E>: MapStore {
    /// Builds the container from `items`, in order.
    fn store_from(items: &[E]) -> Self;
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
}

impl<T: AsULE> MapStoreFrom<T> for KestRow<'_, T> {
    fn store_from(items: &[T]) -> Self {
        KestRow::alloc_from_slice(items)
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
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>> MapStoreFrom<E>
    for VarKestRow<'_, T, F>
{
    fn store_from(items: &[E]) -> Self {
        VarKestRow::from_elements(items)
    }
}

/// A map from keys `K` to values `V`, kept as two containers of equal length with the keys
/// in strictly increasing order of their stored forms, looked up by binary search.
pub struct KestMap<'a, K: KestMapKV<'a> + ?Sized, V: KestMapKV<'a> + ?Sized> {
    keys: K::Container,
    values: V::Container,
}

impl<'a, K, V> KestMap<'a, K, V>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    K::Container: MapStore<Item = K::GetType, Owned = K::OwnedType> + Deref<Target = K::Slice>,
    V::Container: MapStore<Item = V::GetType, Owned = V::OwnedType> + Deref<Target = V::Slice>,
    K::GetType: Ord,
{
    /// A map over existing containers, for instance ones parsed from bytes without
    /// copying. Fails unless both have the same length and the keys strictly increase.
    pub fn from_parts(keys: K::Container, values: V::Container) -> Result<Self, UleError> {
        let len = keys.store_len();
        let sorted = (1..len).all(|i| match (keys.store_get(i - 1), keys.store_get(i)) {
            (Some(a), Some(b)) => a < b,
            _ => false,
        });
        if !sorted || values.store_len() != len {
            return Err(UleError::parse::<Self>());
        }
        Ok(KestMap { keys, values })
    }

    /// A map of the given pairs. When a key occurs more than once, its last value is kept.
    pub fn from_pairs<KE, VE>(pairs: impl IntoIterator<Item = (KE, VE)>) -> Self
    where
        K::Container: MapStoreFrom<KE>,
        V::Container: MapStoreFrom<VE>,
    {
        let (keys, values): (Vec<KE>, Vec<VE>) = pairs.into_iter().unzip();
        // Order by the stored forms, which is the order lookups use.
        let stored = K::Container::store_from(&keys);
        let stored_key = |i: usize| match stored.store_get(i) {
            Some(key) => key,
            None => unreachable!("one stored key per pair"),
        };
        let mut order: Vec<usize> = (0..keys.len()).collect();
        order.sort_by(|&a, &b| stored_key(a).cmp(stored_key(b)));
        // Of equal keys (adjacent after a stable sort), keep the last given.
        let mut keep: Vec<usize> = Vec::with_capacity(order.len());
        for i in order {
            match keep.last() {
                Some(&last) if stored_key(last) == stored_key(i) => *keep.last_mut().unwrap() = i,
                _ => keep.push(i),
            }
        }
        let keys = select(keys, &keep);
        let values = select(values, &keep);
        KestMap {
            keys: K::Container::store_from(&keys),
            values: V::Container::store_from(&values),
        }
    }

    /// The number of entries.
    pub fn len(&self) -> usize {
        self.keys.store_len()
    }

    /// Whether the map is empty.
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// The value stored for `key` (given in its stored form).
    pub fn get(&self, key: &K::GetType) -> Option<&V::GetType> {
        self.get_by(|probe| probe.cmp(key))
    }

    /// The value whose key `cmp` reports as equal; `cmp` compares a stored key with the
    /// sought one and must agree with the keys' order.
    pub fn get_by(&self, mut cmp: impl FnMut(&K::GetType) -> Ordering) -> Option<&V::GetType> {
        let (mut low, mut high) = (0, self.len());
        while low < high {
            let mid = low + (high - low) / 2;
            match cmp(self.keys.store_get(mid)?) {
                Ordering::Less => low = mid + 1,
                Ordering::Greater => high = mid,
                Ordering::Equal => return self.values.store_get(mid),
            }
        }
        None
    }

    /// The value stored for `key`, converted to its owned type.
    pub fn get_owned(&self, key: &K::GetType) -> Option<V::OwnedType> {
        self.get(key).map(V::Container::store_to_owned)
    }

    /// Whether `key` has a value.
    pub fn contains_key(&self, key: &K::GetType) -> bool {
        self.get(key).is_some()
    }

    /// The entries in key order.
    pub fn iter(&self) -> impl ExactSizeIterator<Item = (&K::GetType, &V::GetType)> + '_ {
        (0..self.len()).map(
            move |i| match (self.keys.store_get(i), self.values.store_get(i)) {
                (Some(k), Some(v)) => (k, v),
                _ => unreachable!("keys and values have the same length"),
            },
        )
    }

    /// The keys, as their borrowed container.
    pub fn keys(&self) -> &K::Slice {
        &self.keys
    }

    /// The values, in key order, as their borrowed container.
    pub fn values(&self) -> &V::Slice {
        &self.values
    }

    /// The two containers.
    pub fn into_parts(self) -> (K::Container, V::Container) {
        (self.keys, self.values)
    }
}

/// The elements of `items` at the positions `keep`, in that order.
fn select<E>(items: Vec<E>, keep: &[usize]) -> Vec<E> {
    let mut slots: Vec<Option<E>> = items.into_iter().map(Some).collect();
    keep.iter().filter_map(|&i| slots[i].take()).collect()
}

impl<'a, K, V> Clone for KestMap<'a, K, V>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    K::Container: Clone,
    V::Container: Clone,
{
    fn clone(&self) -> Self {
        KestMap {
            keys: self.keys.clone(),
            values: self.values.clone(),
        }
    }
}

impl<'a, K, V> fmt::Debug for KestMap<'a, K, V>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    K::Container: MapStore<Item = K::GetType>,
    V::Container: MapStore<Item = V::GetType>,
    K::GetType: fmt::Debug,
    V::GetType: fmt::Debug,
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
    type Container = VarKestRow<'a, [T], Index16>;
    type Slice = VarKestSlice<[T], Index16>;
    type GetType = [T];
    type OwnedType = Box<[T]>;
}
