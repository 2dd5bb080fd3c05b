//! Optional values: [`OptionULE`], the fixed-size form of `Option<T>`, and
//! [`OptionVarULE`], the variable-size form of an optional `VarULE` value.
//!
//! Both keep one byte pattern per value, so that comparing bytes compares values:
//!
//! - `OptionULE<U>` is a tag byte followed by `U`'s bytes: `None` is `00` and as many
//!   zeros as `U` is long, `Some(u)` is `01` and the bytes of `u`. `Option<u32>` takes
//!   five bytes, `Some(7)` being `01 07 00 00 00`.
//! - `OptionVarULE<U>` is empty for `None`; `Some(u)` is `01` followed by the bytes of
//!   `u`, so that `Some("")` (`01`) stays apart from `None`.

use super::{length_changed, reason_of, AsULE, EncodeAsVarULE, Locator, UleError, VarULE, ULE};
use crate::kest_from::KestFrom;
use alloc::format;
use alloc::string::String;
use alloc::vec::Vec;
use core::cmp::Ordering;
use core::fmt;
use core::marker::PhantomData;
use core::mem::MaybeUninit;

/// The tag of an absent value.
const NONE: u8 = 0;
/// The tag of a present value.
const SOME: u8 = 1;

/// The unaligned form of `Option<T>` for a `T` with one: a tag byte, then the payload,
/// all zeros for `None`.
///
/// ```
/// use kestrow::ule::{AsULE, OptionULE, U32ULE, ULE};
///
/// let stored = [Some(7u32).to_unaligned(), None::<u32>.to_unaligned()];
/// assert_eq!(OptionULE::slice_as_bytes(&stored), [1, 7, 0, 0, 0, 0, 0, 0, 0, 0]);
/// assert_eq!(stored[0].get(), Some(U32ULE::new(7)));
/// // A `None` with a payload has no value: it is refused.
/// assert!(OptionULE::<U32ULE>::validate_bytes(&[0, 7, 0, 0, 0]).is_err());
/// ```
#[repr(C)]
#[derive(Copy, Clone)]
pub struct OptionULE<U: ULE> {
    tag: u8,
    // Zeroed for `None`, where no `U` need have that pattern; a valid `U` for `Some`.
    payload: MaybeUninit<U>,
}

impl<U: ULE> OptionULE<U> {
    /// Stores an optional value.
    #[inline]
    pub fn new(value: Option<U>) -> Self {
        match value {
            Some(value) => OptionULE {
                tag: SOME,
                payload: MaybeUninit::new(value),
            },
            None => OptionULE {
                tag: NONE,
                payload: MaybeUninit::zeroed(),
            },
        }
    }

    /// Reads the stored value.
    #[inline]
    pub fn get(self) -> Option<U> {
        match self.tag {
            // SAFETY: a tag of `SOME` is only made by `new`, from a `U`, or accepted by
            // `validate_bytes` with a payload that `U` accepts; the fields are private.
            SOME => Some(unsafe { self.payload.assume_init() }),
            _ => None,
        }
    }

    /// Whether a value is stored.
    #[inline]
    pub fn is_some(self) -> bool {
        self.tag == SOME
    }

    /// Whether no value is stored.
    #[inline]
    pub fn is_none(self) -> bool {
        self.tag != SOME
    }

    fn bytes(&self) -> &[u8] {
        Self::slice_as_bytes(core::slice::from_ref(self))
    }
}

/// Whether `record`, one `OptionULE<U>` long, is a valid one. Both verdicts are
/// computed and combined, with no branch, so that a block of records is checked in a
/// straight line.
#[inline(always)]
fn is_valid_option<U: ULE>(record: &[u8]) -> bool {
    let [tag, payload @ ..] = record else {
        return false;
    };
    // `tag | zero` is `SOME` exactly for a `SOME` tag, or a `NONE` tag over zeros.
    let zero = u8::from(or_of_words(payload) == 0);
    let value = U::ANY_BYTES_VALID || U::validate_bytes(payload).is_ok();
    (*tag | zero == SOME) & ((*tag == NONE) | value)
}

/// The bitwise or of the words of `bytes`, zero exactly when every byte is: a payload of
/// constant size is one load or a few, where a byte at a time vectorises over records
/// into a load per byte. Taken apart by patterns, not iterators, which a debug build
/// runs as calls.
#[inline(always)]
fn or_of_words(bytes: &[u8]) -> u64 {
    let mut any = 0;
    let mut rest = bytes;
    while let [a, b, c, d, e, f, g, h, tail @ ..] = rest {
        any |= u64::from_ne_bytes([*a, *b, *c, *d, *e, *f, *g, *h]);
        rest = tail;
    }
    if let [a, b, c, d, tail @ ..] = rest {
        any |= u64::from(u32::from_ne_bytes([*a, *b, *c, *d]));
        rest = tail;
    }
    if let [a, b, tail @ ..] = rest {
        any |= u64::from(u16::from_ne_bytes([*a, *b]));
        rest = tail;
    }
    if let [a] = rest {
        any |= u64::from(*a);
    }
    any
}

// SAFETY: `repr(C)` of a byte and a `U`, which has alignment 1 and no padding (`U: ULE`),
// has alignment 1, no padding and a size above zero; `MaybeUninit` holds no interior
// mutability, and every value has every byte initialised: `new` writes a whole `U` or
// zeros. The validator accepts exactly whole records whose tag is `NONE` with a zero
// payload or `SOME` with a payload `U` accepts, which are the patterns `new` writes and
// those `get` reads. `ANY_BYTES_VALID` is false: other tags are refused.
unsafe impl<U: ULE> ULE for OptionULE<U> {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        // One record, as a struct's field check passes it: a few comparisons, which stay
        // this cheap where the compiler keeps the loop over many out of line.
        let valid = match bytes.len() == core::mem::size_of::<Self>() {
            true => is_valid_option::<U>(bytes),
            false => all_valid_options::<U>(bytes)?,
        };
        match valid {
            true => Ok(()),
            false => Err(UleError::parse::<Self>()),
        }
    }

    fn locate_fault(bytes: &[u8], at: &mut Locator) -> String {
        match bytes {
            [SOME, payload @ ..] => {
                at.skip(1);
                U::locate_fault(payload, at)
            }
            [NONE, ..] => String::from("a None whose payload is not all zeros"),
            [tag, ..] => format!("tag {tag} is not an Option's: 0 is None, 1 is Some"),
            [] => reason_of(UleError::parse::<Self>()),
        }
    }
}

/// Whether every record of `bytes` is a valid `OptionULE<U>`; an error for a length that
/// is not whole records.
fn all_valid_options<U: ULE>(bytes: &[u8]) -> Result<bool, UleError> {
    let size = core::mem::size_of::<OptionULE<U>>();
    if !bytes.len().is_multiple_of(size) {
        return Err(UleError::length::<OptionULE<U>>(bytes.len()));
    }
    // Whole blocks of sixteen records first, each checked with no exit between its
    // records; the first block that fails, and the rest, one record at a time.
    let mut rest = bytes;
    while let Some((block, after)) = rest.split_at_checked(size.saturating_mul(16)) {
        let valid = block
            .chunks_exact(size)
            .fold(true, |all, record| all & is_valid_option::<U>(record));
        if !valid {
            break;
        }
        rest = after;
    }
    Ok(rest.chunks_exact(size).all(is_valid_option::<U>))
}

impl<T: AsULE> AsULE for Option<T> {
    type ULE = OptionULE<T::ULE>;

    #[inline]
    fn to_unaligned(self) -> Self::ULE {
        OptionULE::new(self.map(T::to_unaligned))
    }

    #[inline]
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        unaligned.get().map(T::from_unaligned)
    }
}

impl<U: ULE> From<Option<U>> for OptionULE<U> {
    fn from(value: Option<U>) -> Self {
        OptionULE::new(value)
    }
}

// One pattern per value: equal bytes are equal values.
impl<U: ULE> PartialEq for OptionULE<U> {
    #[inline]
    fn eq(&self, other: &Self) -> bool {
        self.bytes() == other.bytes()
    }
}

impl<U: ULE> Eq for OptionULE<U> {}

// As `Option` orders: `None` first, then the values in `U`'s order.
impl<U: ULE + Ord> Ord for OptionULE<U> {
    #[inline]
    fn cmp(&self, other: &Self) -> Ordering {
        self.get().cmp(&other.get())
    }
}

impl<U: ULE + Ord> PartialOrd for OptionULE<U> {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        Some(self.cmp(other))
    }
}

impl<U: ULE> core::hash::Hash for OptionULE<U> {
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        state.write(self.bytes());
    }
}

impl<U: ULE + fmt::Debug> fmt::Debug for OptionULE<U> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&self.get(), f)
    }
}

/// The variable-size form of an optional `U`: no bytes for `None`, a tag byte and `U`'s
/// bytes for `Some`.
///
/// `make_varule` stores an `Option<Cow<'a, str>>` field (and an `Option` of any other
/// variable-size field) as `OptionVarULE<str>`; its getter returns `Option<&str>`.
///
/// ```
/// use kestrow::ule::{encode_varule_to_box, OptionVarULE, VarULE};
///
/// let some: Box<OptionVarULE<str>> = encode_varule_to_box(&Some(""));
/// assert_eq!(some.as_bytes(), [1]);
/// assert_eq!(some.get(), Some(""));
/// let none: Box<OptionVarULE<str>> = encode_varule_to_box(&None::<&str>);
/// assert_eq!(none.as_bytes(), []);
/// assert!(OptionVarULE::<str>::parse_bytes(&[2]).is_err());
/// ```
#[repr(transparent)]
pub struct OptionVarULE<U: ?Sized> {
    marker: PhantomData<U>,
    bytes: [u8],
}

impl<U: VarULE + ?Sized> OptionVarULE<U> {
    /// The stored value.
    #[inline]
    pub fn get(&self) -> Option<&U> {
        let (_, value) = self.bytes.split_first()?;
        // SAFETY: an `OptionVarULE` is only made from bytes that `validate_bytes`
        // accepted, and those that are not empty are a tag and a valid `U`.
        Some(unsafe { U::from_bytes_unchecked(value) })
    }

    /// Whether a value is stored.
    #[inline]
    pub fn is_some(&self) -> bool {
        !self.bytes.is_empty()
    }

    /// Whether no value is stored.
    #[inline]
    pub fn is_none(&self) -> bool {
        self.bytes.is_empty()
    }
}

// SAFETY: a byte slice behind a zero-sized marker has alignment 1, no padding and no
// interior mutability; the validator accepts nothing but the empty slice and a `SOME` tag
// before bytes `U` accepts, which is what `get` reads; the cast keeps the address and
// the length of `bytes`, as the metadata of a slice-tailed struct is its tail's length.
unsafe impl<U: VarULE + ?Sized> VarULE for OptionVarULE<U> {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        match bytes {
            [] => Ok(()),
            [SOME, value @ ..] => U::validate_bytes(value),
            _ => Err(UleError::parse::<Self>()),
        }
    }

    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        // SAFETY: the caller passes bytes that `validate_bytes` accepted; see above.
        unsafe { &*(bytes as *const [u8] as *const Self) }
    }

    fn locate_fault(bytes: &[u8], at: &mut Locator) -> String {
        match bytes {
            [SOME, value @ ..] => {
                at.skip(1);
                U::locate_fault(value, at)
            }
            [tag, ..] => format!("tag {tag} is not an Option's: nothing is None, 1 is Some"),
            [] => reason_of(UleError::parse::<Self>()),
        }
    }
}

// SAFETY: `None` writes nothing, an empty encoding; `Some` writes the tag, then what the
// value writes in the rest of the buffer, a valid `V` by its own promise. Each checks
// that the buffer has room for what it writes before writing.
unsafe impl<V, E> EncodeAsVarULE<OptionVarULE<V>> for Option<&E>
where
    V: VarULE + ?Sized,
    E: EncodeAsVarULE<V> + ?Sized,
{
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        match self {
            None => cb(&[]),
            Some(value) => value.encode_var_ule_as_slices(|slices| {
                let mut all: Vec<&[u8]> = Vec::with_capacity(slices.len() + 1);
                all.push(&[SOME]);
                all.extend_from_slice(slices);
                cb(&all)
            }),
        }
    }

    /// A length past `isize::MAX` (no encoding) stays past it.
    #[inline]
    fn encode_var_ule_len(&self) -> usize {
        match self {
            None => 0,
            Some(value) => value.encode_var_ule_len().saturating_add(1),
        }
    }

    #[inline]
    #[track_caller]
    fn encode_var_ule_write(&self, dst: &mut [u8]) {
        let len = dst.len();
        match (self, dst.split_first_mut()) {
            (None, None) => {}
            (None, Some(_)) => length_changed(0, len),
            (Some(_), None) => length_changed(1, 0),
            (Some(value), Some((tag, rest))) => {
                *tag = SOME;
                value.encode_var_ule_write(rest);
            }
        }
    }
}

impl<'a, T, U> KestFrom<'a, OptionVarULE<U>> for Option<T>
where
    T: KestFrom<'a, U>,
    U: VarULE + ?Sized,
{
    #[inline]
    fn kest_from(other: &'a OptionVarULE<U>) -> Self {
        other.get().map(T::kest_from)
    }
}

// One pattern per value: equal bytes are equal values.
impl<U: VarULE + ?Sized> PartialEq for OptionVarULE<U> {
    #[inline]
    fn eq(&self, other: &Self) -> bool {
        self.bytes == other.bytes
    }
}

impl<U: VarULE + ?Sized> Eq for OptionVarULE<U> {}

// As `Option` orders: `None` first, then the values in `U`'s order.
impl<U: VarULE + Ord + ?Sized> Ord for OptionVarULE<U> {
    #[inline]
    fn cmp(&self, other: &Self) -> Ordering {
        self.get().cmp(&other.get())
    }
}

impl<U: VarULE + Ord + ?Sized> PartialOrd for OptionVarULE<U> {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        Some(self.cmp(other))
    }
}

impl<U: VarULE + ?Sized> core::hash::Hash for OptionVarULE<U> {
    fn hash<H: core::hash::Hasher>(&self, state: &mut H) {
        state.write(&self.bytes);
    }
}

impl<U: VarULE + fmt::Debug + ?Sized> fmt::Debug for OptionVarULE<U> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&self.get(), f)
    }
}

#[cfg(test)]
mod tests {
    use super::{OptionULE, OptionVarULE};
    use crate::ule::{CharULE, VarULE, ULE};
    use std::vec::Vec;

    /// Every tag and one payload byte at each position, in slices shorter and longer than
    /// a block, the bad record at every position: the block path and the record path
    /// must both see it.
    #[test]
    fn one_bad_record_is_found_anywhere() {
        let lengths: Vec<usize> = match cfg!(miri) {
            true => [1, 15, 16, 17, 33].into(),
            false => (1..40).collect(),
        };
        for n in lengths {
            let good: Vec<OptionULE<CharULE>> = (0..n)
                .map(|i| OptionULE::new((i % 3 != 0).then(|| CharULE::new('é'))))
                .collect();
            let mut bytes = OptionULE::slice_as_bytes(&good).to_vec();
            assert!(OptionULE::<CharULE>::validate_bytes(&bytes).is_ok(), "{n}");
            for at in 0..n {
                let record: [u8; 4] = bytes[4 * at..4 * at + 4].try_into().unwrap();
                // A tag past `SOME`, a payload under `None`, a surrogate under `Some`.
                for bad in [[2, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1], [1, 0, 0xD8, 0]] {
                    bytes[4 * at..4 * at + 4].copy_from_slice(&bad);
                    assert!(
                        OptionULE::<CharULE>::validate_bytes(&bytes).is_err(),
                        "{n} records, {bad:?} at {at}"
                    );
                }
                bytes[4 * at..4 * at + 4].copy_from_slice(&record);
            }
        }
    }

    /// The variable-size form: `None`, `Some` of an empty value and of text, and the
    /// patterns of neither.
    #[test]
    fn variable_size_tags() {
        for (bytes, read) in [
            (&[][..], Some(None)),
            (&[1][..], Some(Some(""))),
            (&[1, b'a'][..], Some(Some("a"))),
            (&[0][..], None),
            (&[2, b'a'][..], None),
            (&[1, 0xFF][..], None),
        ] {
            let parsed = OptionVarULE::<str>::parse_bytes(bytes).ok();
            assert_eq!(parsed.map(OptionVarULE::get), read, "{bytes:?}");
        }
    }
}
