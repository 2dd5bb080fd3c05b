//! `LazyKestMap`: a stored map opened without validating it, each key checked when a
//! search reads it and each value when it is returned.

use crate::lazy_slice::LazyKestSlice;
use crate::maps::{KestMapKV, KestMapULE, KeyLookup, MapStore};
use crate::search::try_binary_search_by_position;
use crate::slice::KestSlice;
use crate::ule::{AsULE, LazyField, MultiFieldsULE, OpenLazy, UleError, VarULE};
use crate::vecs::{Index32, LazyVarKestSlice, VarKestFormat, VarKestSlice};
use core::cmp::Ordering;
use core::fmt;
use core::marker::PhantomData;

/// A container of a stored map whose lazy view ([`OpenLazy`]) reads its elements one at
/// a time, each validated as it is read: [`KestSlice`] and [`VarKestSlice`].
pub trait LazyMapStore: MapStore + OpenLazy {
    /// The number of elements, as the view's header says.
    fn lazy_len(view: &Self::Lazy<'_>) -> usize;

    /// Element `index` of `view`, validated now; `None` past the end.
    fn lazy_get<'a>(
        view: &Self::Lazy<'a>,
        index: usize,
    ) -> Option<Result<&'a Self::Item, UleError>>
    where
        Self: 'a;

    /// A validated element read as the container's own reading methods read it
    /// ([`MapStore::Plain`]).
    fn plain<'a>(item: &'a Self::Item) -> Self::Plain<'a>
    where
        Self: 'a;

    /// Binary search of the elements of `view` with `f`, which compares an element with
    /// the sought one (the contract of `<[T]>::binary_search_by`), each element it reads
    /// validated first; the first that fails is the answer.
    #[inline]
    fn lazy_search_by<'a>(
        view: &Self::Lazy<'a>,
        mut f: impl FnMut(&Self::Item) -> Ordering,
    ) -> Result<Result<usize, usize>, UleError>
    where
        Self: 'a,
    {
        try_binary_search_by_position(Self::lazy_len(view), |i| {
            Self::lazy_get(view, i).map_or(Ok(Ordering::Greater), |item| item.map(&mut f))
        })
    }

    /// The position of `key` among the elements of `view`, searched as
    /// [`lazy_search_by`](Self::lazy_search_by) searches with [`KeyLookup::compare_key`],
    /// unless an implementation searches faster.
    #[inline]
    fn lazy_search_key<'a, Q: ?Sized>(
        view: &Self::Lazy<'a>,
        key: &Q,
    ) -> Result<Result<usize, usize>, UleError>
    where
        Self: 'a,
        Self::Item: KeyLookup<Q>,
    {
        Self::lazy_search_by(view, |probe| probe.compare_key(key))
    }
}

impl<T: AsULE + 'static> LazyMapStore for KestSlice<T> {
    #[inline]
    fn lazy_len(view: &LazyKestSlice<'_, T>) -> usize {
        view.len()
    }

    #[inline]
    fn lazy_get<'a>(
        view: &LazyKestSlice<'a, T>,
        index: usize,
    ) -> Option<Result<&'a T::ULE, UleError>>
    where
        Self: 'a,
    {
        view.get_ule(index)
    }

    #[inline]
    fn plain<'a>(item: &'a T::ULE) -> T
    where
        Self: 'a,
    {
        T::from_unaligned(*item)
    }

    // Keys of which every byte pattern is a value were all checked with the length:
    // searched as the eager map searches them (BENCHMARKS.md, "Lazily validated views").
    #[inline]
    fn lazy_search_by<'a>(
        view: &LazyKestSlice<'a, T>,
        mut f: impl FnMut(&T::ULE) -> Ordering,
    ) -> Result<Result<usize, usize>, UleError>
    where
        Self: 'a,
    {
        match view.validated_by_length() {
            Some(all) => Ok(all.binary_search_by(f)),
            None => try_binary_search_by_position(view.len(), |i| match view.get_ule(i) {
                Some(item) => item.map(&mut f),
                None => Ok(Ordering::Greater),
            }),
        }
    }

    #[inline]
    fn lazy_search_key<'a, Q: ?Sized>(
        view: &LazyKestSlice<'a, T>,
        key: &Q,
    ) -> Result<Result<usize, usize>, UleError>
    where
        Self: 'a,
        T::ULE: KeyLookup<Q>,
    {
        match view.validated_by_length() {
            Some(all) => Ok(KeyLookup::search_keys(all, key)),
            None => Self::lazy_search_by(view, |probe| probe.compare_key(key)),
        }
    }
}

impl<T: VarULE + ?Sized, F: VarKestFormat> LazyMapStore for VarKestSlice<T, F> {
    #[inline]
    fn lazy_len(view: &LazyVarKestSlice<'_, T, F>) -> usize {
        view.len()
    }

    #[inline]
    fn lazy_get<'a>(
        view: &LazyVarKestSlice<'a, T, F>,
        index: usize,
    ) -> Option<Result<&'a T, UleError>>
    where
        Self: 'a,
    {
        view.get(index)
    }

    #[inline]
    fn plain<'a>(item: &'a T) -> &'a T
    where
        Self: 'a,
    {
        item
    }
}

/// A stored map ([`KestMapULE`]) read lazily: opened in constant time, each key checked
/// when a search reads it and each value when it is returned.
///
/// [`KestMapULE::parse_bytes`] checks every key and value and the order of the keys
/// before the first lookup. A lazy map checks only what each call reads:
///
/// - [`open`](Self::open) checks the index of the two fields (one start, within the
///   bytes), the header of each container as its lazy view does (for a list of
///   variable-size elements its count, for fixed-size ones that the length is a whole
///   number of elements), and that the two counts are equal.
/// - [`get`](Self::get) and the other lookups search the keys by bisection, validating
///   each key the search reads (a fixed-size key's bytes; a variable-size key's two
///   starts and then its bytes), about `log2(len) + 1` of them, and then the value they
///   return. A failed check ends the search with its error. Fixed-size keys of which
///   every byte pattern is a value (the integers) were all checked by opening, with
///   the length, and are searched as the eager map searches them.
/// - [`iter`](Self::iter) validates each entry's key and value as it reaches them.
/// - [`finish`](Self::finish) validates the whole map, as eager validation does.
///
/// What a lookup cannot check is the order of all the keys, which takes reading every
/// one: a lazy map whose keys are out of order (or repeat) is still read soundly, with
/// every key and value it hands out validated, but its searches can miss. Precisely:
/// `Ok(Some(value))` is the value stored at a position whose key the search read,
/// validated and found equal to the one sought, whatever the order of the others;
/// `Ok(None)` says that no key the search read was equal, which means that no key is
/// only if the keys strictly increase; and `Err` names a key the search read, or the
/// value found, that is not valid. On a map that eager validation accepts, every lookup
/// answers as [`KestMapULE`]'s does.
///
/// ```
/// use kestrow::maps::{KestMap, KestMapULE};
/// use kestrow::ule::{encode_varule_to_box, OpenLazy};
///
/// let map: KestMap<u32, str> = KestMap::from_pairs([(1, "one"), (2, "two"), (3, "three")]);
/// let mut bytes = encode_varule_to_box::<_, KestMapULE<u32, str>>(&map).as_bytes().to_vec();
/// let last = bytes.len() - 1;
/// bytes[last] = 0xFF; // "three" is no longer UTF-8
///
/// let lazy = KestMapULE::<u32, str>::open_lazy(&bytes).unwrap();
/// assert_eq!(lazy.len(), 3);
/// assert_eq!(lazy.get(&2), Ok(Some("two")));
/// assert_eq!(lazy.get(&4), Ok(None));
/// assert!(lazy.get(&3).is_err());
/// assert_eq!(lazy.iter().filter(Result::is_ok).count(), 2);
/// assert!(lazy.finish().is_err());
/// ```
pub struct LazyKestMap<
    'a,
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: OpenLazy + ?Sized = <K as KestMapKV<'static>>::Slice,
    VS: OpenLazy + ?Sized = <V as KestMapKV<'static>>::Slice,
> {
    bytes: &'a [u8],
    keys: KS::Lazy<'a>,
    values: VS::Lazy<'a>,
    types: PhantomData<fn(&K, &V)>,
}

/// Where a stored map's keys and values are.
type Fields = MultiFieldsULE<2, Index32>;

impl<'a, K, V, KS, VS> LazyKestMap<'a, K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: LazyMapStore + ?Sized,
    VS: LazyMapStore + ?Sized,
    KS::Item: Ord,
{
    /// Opens `bytes` as a map, checking the index of its two fields, the header of each
    /// container and that they hold as many values as keys. Constant time.
    pub fn open(bytes: &'a [u8]) -> Result<Self, UleError> {
        let map_error = UleError::parse::<KestMapULE<K, V, KS, VS>>;
        let fields = Fields::parse_bytes(bytes).map_err(|_| map_error())?;
        let map = LazyKestMap {
            bytes,
            keys: KS::open_lazy(fields.field(0))?,
            values: VS::open_lazy(fields.field(1))?,
            types: PhantomData,
        };
        match KS::lazy_len(&map.keys) == VS::lazy_len(&map.values) {
            true => Ok(map),
            false => Err(map_error()),
        }
    }

    /// The number of entries.
    #[inline]
    pub fn len(&self) -> usize {
        KS::lazy_len(&self.keys)
    }

    /// Whether the map is empty.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// The value stored for `key`, read as [`KestMapULE::get`] reads it, or the error of
    /// a key the search read or of the value found. See the type's documentation for what
    /// the answer means when the keys are out of order.
    #[inline]
    pub fn get<Q: ?Sized>(&self, key: &Q) -> Result<Option<VS::Plain<'a>>, UleError>
    where
        KS::Item: KeyLookup<Q>,
    {
        let value = self.value_at(KS::lazy_search_key(&self.keys, key)?)?;
        Ok(value.map(VS::plain))
    }

    /// The value whose key `cmp` reports as equal, checked as [`get`](Self::get) checks;
    /// `cmp` compares a stored key with the sought one and must agree with the keys'
    /// order for the search to find it.
    #[inline]
    pub fn get_by(
        &self,
        cmp: impl FnMut(&KS::Item) -> Ordering,
    ) -> Result<Option<VS::Plain<'a>>, UleError> {
        let value = self.value_at(KS::lazy_search_by(&self.keys, cmp)?)?;
        Ok(value.map(VS::plain))
    }

    /// The value stored for `key` in its stored form, checked as [`get`](Self::get)
    /// checks.
    #[inline]
    pub fn get_stored<Q: ?Sized>(&self, key: &Q) -> Result<Option<&'a VS::Item>, UleError>
    where
        KS::Item: KeyLookup<Q>,
    {
        self.value_at(KS::lazy_search_key(&self.keys, key)?)
    }

    /// The index of `key` among the keys (and of its value among the values), found by a
    /// search that validates every key it reads; the value is not read.
    #[inline]
    pub fn position<Q: ?Sized>(&self, key: &Q) -> Result<Option<usize>, UleError>
    where
        KS::Item: KeyLookup<Q>,
    {
        Ok(KS::lazy_search_key(&self.keys, key)?.ok())
    }

    /// Whether `key` has a value, found as [`position`](Self::position) finds it.
    #[inline]
    pub fn contains_key<Q: ?Sized>(&self, key: &Q) -> Result<bool, UleError>
    where
        KS::Item: KeyLookup<Q>,
    {
        Ok(self.position(key)?.is_some())
    }

    /// The entries in stored order, each key and value validated when the iterator
    /// reaches them; an entry that fails does not end the iteration. Whether the keys
    /// increase is not checked ([`finish`](Self::finish) does).
    pub fn iter(
        &self,
    ) -> impl ExactSizeIterator<Item = Result<(KS::Plain<'a>, VS::Plain<'a>), UleError>>
           + DoubleEndedIterator
           + 'a
    where
        KS: 'a,
        VS: 'a,
        K: 'a,
        V: 'a,
    {
        let map = *self;
        (0..self.len()).map(move |i| map.entry(i))
    }

    /// The keys, as their container's lazy view.
    #[inline]
    pub fn keys(&self) -> KS::Lazy<'a> {
        self.keys
    }

    /// The values, in the order of their keys, as their container's lazy view.
    #[inline]
    pub fn values(&self) -> VS::Lazy<'a> {
        self.values
    }

    /// Validates the whole map, as [`KestMapULE::parse_bytes`] does (the order of the
    /// keys included), and returns it. Entries read before are validated again.
    pub fn finish(self) -> Result<&'a KestMapULE<K, V, KS, VS>, UleError>
    where
        KS: VarULE,
        VS: VarULE,
    {
        KestMapULE::parse_bytes(self.bytes)
    }

    /// The bytes the map was opened from.
    #[inline]
    pub fn as_bytes(&self) -> &'a [u8] {
        self.bytes
    }

    /// The value at `position`, if any, validated.
    #[inline]
    fn value_at(&self, position: Result<usize, usize>) -> Result<Option<&'a VS::Item>, UleError> {
        match position {
            Ok(i) => VS::lazy_get(&self.values, i).transpose(),
            Err(_) => Ok(None),
        }
    }

    /// Entry `index < len`, its key and value validated.
    fn entry(&self, index: usize) -> Result<(KS::Plain<'a>, VS::Plain<'a>), UleError>
    where
        KS: 'a,
        VS: 'a,
    {
        let (Some(key), Some(value)) = (
            KS::lazy_get(&self.keys, index),
            VS::lazy_get(&self.values, index),
        ) else {
            unreachable!("open checked that there are as many values as keys")
        };
        Ok((KS::plain(key?), VS::plain(value?)))
    }
}

impl<K, V, KS, VS> OpenLazy for KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: LazyMapStore + VarULE + ?Sized,
    VS: LazyMapStore + VarULE + ?Sized,
    KS::Item: Ord,
{
    type Lazy<'a> = LazyKestMap<'a, K, V, KS, VS>;

    #[inline]
    fn open_lazy(bytes: &[u8]) -> Result<LazyKestMap<'_, K, V, KS, VS>, UleError> {
        LazyKestMap::open(bytes)
    }
}

impl<'a, K, V, KS, VS> LazyField<'a> for LazyKestMap<'a, K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: LazyMapStore + ?Sized,
    VS: LazyMapStore + ?Sized,
    KS::Item: Ord,
{
    #[inline]
    fn open_field(bytes: &'a [u8]) -> Result<Self, UleError> {
        LazyKestMap::open(bytes)
    }
}

impl<K, V, KS, VS> Clone for LazyKestMap<'_, K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: OpenLazy + ?Sized,
    VS: OpenLazy + ?Sized,
{
    fn clone(&self) -> Self {
        *self
    }
}

impl<K, V, KS, VS> Copy for LazyKestMap<'_, K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: OpenLazy + ?Sized,
    VS: OpenLazy + ?Sized,
{
}

impl<K, V, KS, VS> fmt::Debug for LazyKestMap<'_, K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: OpenLazy + ?Sized,
    VS: OpenLazy + ?Sized,
{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "LazyKestMap({} bytes)", self.bytes.len())
    }
}

#[cfg(test)]
mod tests {
    use crate::maps::{KestMap, KestMapULE};
    use crate::ule::{encode_varule_to_box, OpenLazy};
    use crate::vecs::reads_in;
    use std::format;
    use std::prelude::rust_2021::*;

    /// Opening reads the field index (once to check it, once per field to find it) and
    /// the two counts, however long the map; a lookup the starts of the keys its search
    /// reads and of the value it returns.
    #[test]
    fn opening_and_looking_up_read_a_logarithmic_part_of_the_index() {
        for n in [1, 2, 1000] {
            let names: Vec<String> = (0..n).map(|i| format!("name{i:04}")).collect();
            let map: KestMap<str, str> =
                KestMap::from_pairs(names.iter().map(|s| (s.as_str(), s.as_str())));
            let bytes = encode_varule_to_box::<_, KestMapULE<str, str>>(&map)
                .as_bytes()
                .to_vec();
            let mut opened = None;
            let open = reads_in(|| opened = KestMapULE::<str, str>::open_lazy(&bytes).ok());
            assert_eq!(open, 5, "{n} entries: opening read {open}");
            let lazy = opened.unwrap();
            // Eleven probes of two starts each for 1000 keys, and the value's two.
            for name in [&names[0], &names[n / 2], &names[n - 1]] {
                let mut found = None;
                let lookup = reads_in(|| found = Some(lazy.get(name.as_str())));
                assert_eq!(found, Some(Ok(Some(name.as_str()))));
                assert!(lookup <= 2 * 12 + 2, "{n} entries, {name}: {lookup} reads");
            }
        }
    }
}
