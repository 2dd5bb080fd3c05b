//! A small sorted map whose keys and values are stored in zero-copy containers.

use crate::row::KestRow;
use crate::slice::KestSlice;
use crate::ule::{encode_varule_to_box, AsULE, EncodeAsVarULE, UleError, VarULE, ULE};
use crate::vecs::{Index16, IndexOverflow, VarKestFormat, VarKestRow, VarKestSlice};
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
    /// The stored form of one element on its own, ordered as it is in the container.
    fn store_one(item: &E) -> Box<Self::Item>;
    /// Builds the container from `items`, in order, or fails when they do not fit its
    /// index format.
    fn try_store_from(items: &[E]) -> Result<Self, IndexOverflow>;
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
    fn store_one(item: &T) -> Box<T::ULE> {
        Box::new(item.to_unaligned())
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
}

impl<T: VarULE + ?Sized, F: VarKestFormat, E: EncodeAsVarULE<T>> MapStoreFrom<E>
    for VarKestRow<'_, T, F>
{
    fn store_one(item: &E) -> Box<T> {
        encode_varule_to_box(item)
    }
    fn try_store_from(items: &[E]) -> Result<Self, IndexOverflow> {
        VarKestRow::try_from_elements(items)
    }
}

/// A map from keys `K` to values `V`, kept as two containers of equal length with the keys
/// in strictly increasing order of their stored forms, looked up by binary search.
///
/// The containers are those that [`KestMapKV`] names for `K` and `V` unless `KC` and `VC`
/// say otherwise: for instance `VarKestRow<'a, V, Index32>` for more values than the
/// default 16-bit index holds.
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
    pub fn from_pairs<KE, VE>(pairs: impl IntoIterator<Item = (KE, VE)>) -> Self
    where
        KC: MapStoreFrom<KE>,
        VC: MapStoreFrom<VE>,
    {
        Self::try_from_pairs(pairs).unwrap_or_else(|e| panic!("{e}"))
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
        let stored: Vec<Box<K::GetType>> = keys.iter().map(KC::store_one).collect();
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
        self.get(key).map(VC::store_to_owned)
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
    type Container = VarKestRow<'a, [T], Index16>;
    type Slice = VarKestSlice<[T], Index16>;
    type GetType = [T];
    type OwnedType = Box<[T]>;
}

#[cfg(test)]
mod tests {
    use super::KestMap;
    use crate::vecs::reads_in;
    use crate::{KestRow, VarKestRow};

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
