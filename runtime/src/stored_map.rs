//! `KestMapULE`: a map stored as bytes and read in place.

use crate::kest_from::KestFrom;
use crate::maps::{KestMap, KestMapIter, KestMapKV, KeyLookup, MapStore};
use crate::row::KestRow;
use crate::ule::{
    locate_as, reason_of, EncodeAsVarULE, Locator, MultiFieldsULE, Reason, UleError, VarULE,
};
use crate::vecs::{Index32, VarKestFormat, VarKestRow};
use alloc::format;
use core::cmp::Ordering;
use core::fmt;
use core::marker::PhantomData;
use core::ops::Deref;

/// The two fields of a stored map: its keys, then its values.
type Fields = MultiFieldsULE<2, Index32>;

/// A [`KestMap`] in its stored form, a `VarULE` type: validated as a map once, when it is
/// parsed, and then read in place. What its reads return borrows from the bytes, so a
/// value found in a map parsed from a file lives as long as the file's bytes.
///
/// The bytes are those of a [`MultiFieldsULE<2, Index32>`](MultiFieldsULE): the
/// four-byte start of the values, then the keys' container (`KS`, by default
/// [`KestMapKV::Slice`] of `K`) and the values' container (`VS`). Validation checks both
/// containers, that there are as many values as keys, and that the keys strictly
/// increase.
///
/// ```
/// use kestrow::maps::{KestMap, KestMapULE};
/// use kestrow::ule::{encode_varule_to_box, VarULE};
///
/// let map: KestMap<u32, str> = KestMap::from_pairs([(11, "eleven"), (3, "three")]);
/// let stored: Box<KestMapULE<u32, str>> = encode_varule_to_box(&map);
/// let bytes: Vec<u8> = stored.as_bytes().to_vec();
///
/// /// The longest name, borrowed from `bytes` and not from the map read from them.
/// fn longest(bytes: &[u8]) -> Option<&str> {
///     let map = KestMapULE::<u32, str>::parse_bytes(bytes).ok()?;
///     map.iter().map(|(_, name)| name).max_by_key(|name| name.len())
/// }
/// assert_eq!(longest(&bytes), Some("eleven"));
///
/// let map = KestMapULE::<u32, str>::parse_bytes(&bytes).unwrap();
/// assert_eq!((map.len(), map.get(&11), map.get(&4)), (2, Some("eleven"), None));
/// // Keys out of order are refused.
/// let mut swapped = bytes.clone();
/// swapped[4..12].copy_from_slice(&[11, 0, 0, 0, 3, 0, 0, 0]);
/// assert!(KestMapULE::<u32, str>::parse_bytes(&swapped).is_err());
/// ```
#[repr(transparent)]
pub struct KestMapULE<
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: ?Sized = <K as KestMapKV<'static>>::Slice,
    VS: ?Sized = <V as KestMapKV<'static>>::Slice,
> {
    types: PhantomData<fn(&K, &V, &KS, &VS)>,
    fields: Fields,
}

impl<K, V, KS, VS> KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: MapStore + VarULE + ?Sized,
    VS: MapStore + VarULE + ?Sized,
    KS::Item: Ord,
{
    /// Validates `bytes` as a map and borrows them, without copying.
    #[inline]
    pub fn parse_bytes(bytes: &[u8]) -> Result<&Self, UleError> {
        <Self as VarULE>::parse_bytes(bytes)
    }

    /// The keys, in increasing order.
    #[inline]
    pub fn keys(&self) -> &KS {
        // SAFETY: validation checked field 0 as a `KS`.
        unsafe { self.fields.get_field::<KS>(0) }
    }

    /// The values, in the order of their keys.
    #[inline]
    pub fn values(&self) -> &VS {
        // SAFETY: validation checked field 1 as a `VS`.
        unsafe { self.fields.get_field::<VS>(1) }
    }

    /// The number of entries.
    #[inline]
    pub fn len(&self) -> usize {
        self.keys().store_len()
    }

    /// Whether the map is empty.
    #[inline]
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// The value stored for `key`, read as [`KestMap::get`] reads it: a fixed-size value
    /// by value, a variable-size one by reference into the bytes.
    #[inline]
    pub fn get<Q: ?Sized>(&self, key: &Q) -> Option<VS::Plain<'_>>
    where
        KS::Item: KeyLookup<Q>,
    {
        let index = self.keys().store_search_key(key).ok()?;
        self.values().store_get_plain(index)
    }

    /// The value whose key `cmp` reports as equal; `cmp` compares a stored key with the
    /// sought one and must agree with the keys' order.
    #[inline]
    pub fn get_by(&self, cmp: impl FnMut(&KS::Item) -> Ordering) -> Option<VS::Plain<'_>> {
        let index = self.keys().store_search_by(cmp).ok()?;
        self.values().store_get_plain(index)
    }

    /// The value stored for `key`, in its stored form.
    #[inline]
    pub fn get_stored<Q: ?Sized>(&self, key: &Q) -> Option<&VS::Item>
    where
        KS::Item: KeyLookup<Q>,
    {
        self.values().store_get(self.position(key)?)
    }

    /// The index of `key` among the keys, and of its value among the values.
    #[inline]
    pub fn position<Q: ?Sized>(&self, key: &Q) -> Option<usize>
    where
        KS::Item: KeyLookup<Q>,
    {
        self.keys().store_search_key(key).ok()
    }

    /// Whether `key` has a value.
    #[inline]
    pub fn contains_key<Q: ?Sized>(&self, key: &Q) -> bool
    where
        KS::Item: KeyLookup<Q>,
    {
        self.position(key).is_some()
    }

    /// The entries in key order, read as [`KestMap::iter`] reads them; `for (key, value)
    /// in map` is the same.
    #[inline]
    pub fn iter(&self) -> KestMapIter<'_, KS, VS> {
        KestMapIter::new(self.keys(), self.values())
    }

    /// The stored bytes.
    #[inline]
    pub fn as_bytes(&self) -> &[u8] {
        self.fields.as_bytes()
    }

    /// Whether validated containers `keys` and `values` make a map: as many values as
    /// keys, and keys in strictly increasing order.
    fn is_map(keys: &KS, values: &VS) -> bool {
        let len = keys.store_len();
        len == values.store_len()
            && (1..len).all(|i| match (keys.store_get(i - 1), keys.store_get(i)) {
                (Some(a), Some(b)) => a < b,
                _ => false,
            })
    }
}

// SAFETY: a transparent wrapper around `MultiFieldsULE<2, Index32>`, itself one around
// `[u8]` (alignment 1, no padding). Validation accepts a well-formed index of two fields
// whose fields are a valid `KS` and a valid `VS`, which is what the reads rely on: they
// read the fields with `get_field` after that, and elements with the containers' checked
// reads, so that the order of the keys and the count of the values (also checked) decide
// the answers of lookups, never which memory they read.
unsafe impl<K, V, KS, VS> VarULE for KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: MapStore + VarULE + ?Sized,
    VS: MapStore + VarULE + ?Sized,
    KS::Item: Ord,
{
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        let fields = Fields::parse_bytes(bytes).map_err(|_| UleError::parse::<Self>())?;
        // SAFETY: each field is validated here before it is read below.
        let (keys, values) = unsafe {
            fields.validate_field::<KS>(0)?;
            fields.validate_field::<VS>(1)?;
            (fields.get_field::<KS>(0), fields.get_field::<VS>(1))
        };
        match Self::is_map(keys, values) {
            true => Ok(()),
            false => Err(UleError::parse::<Self>()),
        }
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: `Self` is a transparent wrapper around `MultiFieldsULE<2, Index32>`,
        // and the caller passes validated bytes, which are such fields.
        unsafe { &*(bytes as *const [u8] as *const Self) }
    }

    // The fields, then the count of the values and the order of the keys.
    fn locate_fault(bytes: &[u8], at: &mut Locator) -> Reason {
        let found = Fields::locate_fields(bytes, at, ["keys", "values"], |i, field, at| match i {
            0 => locate_as::<KS>(field, at),
            _ => locate_as::<VS>(field, at),
        });
        if let Some(reason) = found {
            return reason;
        }
        let Ok(fields) = Fields::parse_bytes(bytes) else {
            return reason_of(UleError::parse::<Self>());
        };
        // SAFETY: both fields were found valid above.
        let (keys, values) = unsafe { (fields.get_field::<KS>(0), fields.get_field::<VS>(1)) };
        if keys.store_len() != values.store_len() {
            return format!(
                "{} keys but {} values",
                keys.store_len(),
                values.store_len()
            );
        }
        for i in 1..keys.store_len() {
            if let (Some(a), Some(b)) = (keys.store_get(i - 1), keys.store_get(i)) {
                if a >= b {
                    let start = fields.field(0).as_ptr() as usize - bytes.as_ptr() as usize;
                    at.field("keys", start);
                    at.element(i, 0);
                    return format!(
                        "keys do not strictly increase: key {i} is not above key {}",
                        i - 1
                    );
                }
            }
        }
        reason_of(UleError::parse::<Self>())
    }
}

impl<'m, K, V, KS, VS> IntoIterator for &'m KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: MapStore + VarULE + ?Sized,
    VS: MapStore + VarULE + ?Sized,
    KS::Item: Ord,
{
    type Item = (KS::Plain<'m>, VS::Plain<'m>);
    type IntoIter = KestMapIter<'m, KS, VS>;

    #[inline]
    fn into_iter(self) -> Self::IntoIter {
        self.iter()
    }
}

impl<K, V, KS, VS> fmt::Debug for KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized + 'static,
    V: KestMapKV<'static> + ?Sized + 'static,
    KS: MapStore + VarULE + ?Sized,
    VS: MapStore + VarULE + ?Sized,
    KS::Item: Ord + fmt::Debug,
    VS::Item: fmt::Debug,
{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let (keys, values) = (self.keys(), self.values());
        let entries =
            (0..self.len()).filter_map(|i| Some((keys.store_get(i)?, values.store_get(i)?)));
        f.debug_map().entries(entries).finish()
    }
}

mod sealed {
    pub trait Sealed {}
}

/// The containers of this crate that a [`KestMap`] is encoded from as a
/// [`KestMapULE`]: their bytes are those of the slice they dereference to, and their
/// lengths and elements are what the map checked when it was made.
pub trait StoredContainer: sealed::Sealed + Deref<Target = Self::Stored> {
    /// The slice whose bytes the container holds.
    type Stored: VarULE + ?Sized;
}

impl<T: crate::ule::AsULE + 'static> sealed::Sealed for KestRow<'_, T> {}
impl<T: crate::ule::AsULE + 'static> StoredContainer for KestRow<'_, T> {
    type Stored = crate::KestSlice<T>;
}

impl<T: VarULE + ?Sized, F: VarKestFormat> sealed::Sealed for VarKestRow<'_, T, F> {}
impl<T: VarULE + ?Sized, F: VarKestFormat> StoredContainer for VarKestRow<'_, T, F> {
    type Stored = crate::VarKestSlice<T, F>;
}

// SAFETY: the index written by `new_from_lengths_partially_initialized` for the lengths
// of the two containers' bytes, then each container's own bytes, a valid `KS` and `VS`
// (the crate's containers, `StoredContainer` being sealed). The map's constructors made
// them as long as each other with strictly increasing keys (`from_parts` checks it,
// `from_pairs` sorts and merges equal keys), by the same comparison validation uses.
unsafe impl<'a, K, V, KC, VC> EncodeAsVarULE<KestMapULE<K, V, KC::Stored, VC::Stored>>
    for KestMap<'a, K, V, KC, VC>
where
    K: for<'x> KestMapKV<'x> + ?Sized + 'static,
    V: for<'x> KestMapKV<'x> + ?Sized + 'static,
    KC: StoredContainer,
    VC: StoredContainer,
    KC::Stored: MapStore,
    VC::Stored: MapStore,
    <KC::Stored as MapStore>::Item: Ord,
{
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        let mut bytes = alloc::vec![0; self.encode_var_ule_len()];
        self.encode_var_ule_write(&mut bytes);
        cb(&[&bytes])
    }

    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        Fields::compute_encoded_len_for(self.stored_lengths())
    }

    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        let fields = Fields::new_from_lengths_partially_initialized(self.stored_lengths(), dst);
        let (keys, values) = self.stored_parts();
        // SAFETY: each field is written as the type it is validated and read as.
        unsafe {
            fields.set_field_at::<KC::Stored, KC::Stored>(0, keys);
            fields.set_field_at::<VC::Stored, VC::Stored>(1, values);
        }
    }
}

impl<'a, K, V, KC, VC> KestMap<'a, K, V, KC, VC>
where
    K: KestMapKV<'a> + ?Sized,
    V: KestMapKV<'a> + ?Sized,
    KC: StoredContainer,
    VC: StoredContainer,
{
    /// The slices of the keys and the values, whose bytes a stored map holds.
    fn stored_parts(&self) -> (&KC::Stored, &VC::Stored) {
        let (keys, values) = self.containers();
        (keys, values)
    }

    /// The byte lengths of the keys and the values.
    fn stored_lengths(&self) -> [usize; 2] {
        let (keys, values) = self.stored_parts();
        [keys.as_bytes().len(), values.as_bytes().len()]
    }
}

impl<'a, K, V, KC, VC, KS, VS> KestFrom<'a, KestMapULE<K, V, KS, VS>> for KestMap<'a, K, V, KC, VC>
where
    K: for<'x> KestMapKV<'x> + ?Sized + 'static,
    V: for<'x> KestMapKV<'x> + ?Sized + 'static,
    KC: KestFrom<'a, KS>,
    VC: KestFrom<'a, VS>,
    KS: MapStore + VarULE + ?Sized,
    VS: MapStore + VarULE + ?Sized,
    KS::Item: Ord,
{
    /// A map whose containers borrow those of the stored map.
    fn kest_from(stored: &'a KestMapULE<K, V, KS, VS>) -> Self {
        KestMap::from_valid_parts(
            KestFrom::kest_from(stored.keys()),
            KestFrom::kest_from(stored.values()),
        )
    }
}

impl<K, V, KS, VS> PartialEq for KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: ?Sized,
    VS: ?Sized,
{
    /// Byte equality: each map has one encoding.
    fn eq(&self, other: &Self) -> bool {
        self.fields.as_bytes() == other.fields.as_bytes()
    }
}

impl<K, V, KS, VS> Eq for KestMapULE<K, V, KS, VS>
where
    K: KestMapKV<'static> + ?Sized,
    V: KestMapKV<'static> + ?Sized,
    KS: ?Sized,
    VS: ?Sized,
{
}
