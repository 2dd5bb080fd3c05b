//! Unaligned forms of the primitive types.

use super::{AsULE, Locator, UleError, ULE};
use alloc::format;
use alloc::string::String;
use core::cmp::Ordering;
use core::fmt;

// SAFETY: `u8` and `i8` have size 1, alignment 1, no padding, and every byte is a valid
// value, so any byte slice is accepted.
unsafe impl ULE for u8 {
    const ANY_BYTES_VALID: bool = true;

    #[inline]
    fn validate_bytes(_bytes: &[u8]) -> Result<(), UleError> {
        Ok(())
    }
}

// SAFETY: as for `u8`.
unsafe impl ULE for i8 {
    const ANY_BYTES_VALID: bool = true;

    #[inline]
    fn validate_bytes(_bytes: &[u8]) -> Result<(), UleError> {
        Ok(())
    }
}

// SAFETY: `bool` has size 1 and alignment 1; the only valid bytes are 0 and 1, and every
// other byte is rejected.
unsafe impl ULE for bool {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        // One byte, as a struct's field check passes it: a comparison, which stays this
        // cheap where the compiler keeps the block loop out of line.
        let valid = match *bytes {
            [b] => b <= 1,
            _ => all_at_most(bytes, 1),
        };
        match valid {
            true => Ok(()),
            false => Err(UleError::parse::<bool>()),
        }
    }

    fn locate_fault(bytes: &[u8], _: &mut Locator) -> String {
        format!("byte {} is not a bool (0 or 1)", bytes[0])
    }
}

/// Bytes looked at per step by the block validators: wide enough for the compiler to
/// check a block with vector instructions, small enough that a bad byte early in a long
/// slice is still found soon.
const BLOCK: usize = 64;

/// Whether no byte of `bytes` is greater than `max`.
///
/// Takes the maximum over whole blocks and branches once per block, so the loop has no
/// early exit inside a block and vectorises; a one-byte slice, as a struct field's
/// validator passes, is a single comparison.
#[inline]
fn all_at_most(bytes: &[u8], max: u8) -> bool {
    let mut blocks = bytes.chunks_exact(BLOCK);
    for block in &mut blocks {
        if block.iter().fold(0, |worst, b| worst.max(*b)) > max {
            return false;
        }
    }
    blocks.remainder().iter().all(|b| *b <= max)
}

/// Whether every byte of `bytes` is in `low..=high`, a block at a time: the check of a
/// slice of a one-byte enum whose discriminants fill that range.
#[inline]
pub fn bytes_in_range(bytes: &[u8], low: u8, high: u8) -> bool {
    let span = high.wrapping_sub(low);
    // One byte, an enum field of a struct: a comparison (see `bool`'s validator).
    if let [b] = *bytes {
        return b.wrapping_sub(low) <= span;
    }
    let mut blocks = bytes.chunks_exact(BLOCK);
    for block in &mut blocks {
        let worst = block
            .iter()
            .fold(0, |worst: u8, b| worst.max(b.wrapping_sub(low)));
        if worst > span {
            return false;
        }
    }
    blocks
        .remainder()
        .iter()
        .all(|b| b.wrapping_sub(low) <= span)
}

macro_rules! self_as_ule {
    ($($t:ty),*) => {$(
        impl AsULE for $t {
            type ULE = $t;
            #[inline]
            fn to_unaligned(self) -> Self::ULE {
                self
            }
            #[inline]
            fn from_unaligned(unaligned: Self::ULE) -> Self {
                unaligned
            }
        }
    )*};
}

self_as_ule!(u8, i8, bool);

macro_rules! int_ule {
    ($($name:ident => $t:ty),* $(,)?) => {$(
        #[doc = concat!(
            "The unaligned little-endian form of `", stringify!($t), "`, as fields of ",
            "generated types store it. Read it with [`", stringify!($name), "::get`] or `",
            stringify!($t), "::from`; it compares with plain `", stringify!($t), "` values, ",
            "either side of `==` or `<`."
        )]
        #[repr(transparent)]
        #[derive(Copy, Clone, PartialEq, Eq, Hash, Default)]
        pub struct $name([u8; core::mem::size_of::<$t>()]);

        impl $name {
            /// Stores a value.
            #[inline]
            pub const fn new(value: $t) -> Self {
                $name(value.to_le_bytes())
            }

            /// Reads the stored value.
            #[inline]
            pub const fn get(self) -> $t {
                <$t>::from_le_bytes(self.0)
            }

            /// The stored little-endian bytes.
            #[inline]
            pub const fn to_bytes(self) -> [u8; core::mem::size_of::<$t>()] {
                self.0
            }

            /// The position of `key` among `keys`, stored values in increasing order,
            /// with the contract and the probes of `<[$t]>::binary_search`.
            ///
            /// A release build runs the standard library's search, whose step is a
            /// conditional move (by `select_unpredictable`, newer than this crate's
            /// oldest Rust; the same loop written here compiles to a branch). A debug
            /// build runs the same probes in a loop without calls, each value read
            /// through a union: the standard library's loop makes calls for every
            /// probe, and `get` and `cmp` more (BENCHMARKS.md, "Lookups by key").
            #[inline]
            pub(crate) fn search(keys: &[Self], key: $t) -> Result<usize, usize> {
                if !cfg!(debug_assertions) {
                    return keys.binary_search_by(|probe| probe.get().cmp(&key));
                }
                let mut size = keys.len();
                if size == 0 {
                    return Err(0);
                }
                let mut base = 0;
                while size > 1 {
                    let half = size / 2;
                    let mid = base + half;
                    // A product rather than a branch: a debug build keeps it, and a
                    // branch on the comparison mispredicts half the time.
                    base += half * (keys[mid].value() <= key) as usize;
                    size -= half;
                }
                let found = keys[base].value();
                if found == key {
                    Ok(base)
                } else {
                    Err(base + (found < key) as usize)
                }
            }

            /// The stored value, without a call in a debug build.
            #[inline(always)]
            fn value(self) -> $t {
                #[cfg(target_endian = "little")]
                {
                    #[repr(C)]
                    union Bytes {
                        bytes: [u8; core::mem::size_of::<$t>()],
                        value: $t,
                    }
                    // SAFETY: both fields have the integer's size, every bit pattern of it
                    // is an integer, and on a little-endian target the bytes in memory
                    // order are the value's.
                    unsafe { Bytes { bytes: self.0 }.value }
                }
                #[cfg(not(target_endian = "little"))]
                <$t>::from_le_bytes(self.0)
            }
        }

        // SAFETY: a byte array has alignment 1 and no padding, and every byte pattern of
        // the right size is a valid value, so only the length is checked.
        unsafe impl ULE for $name {
            const ANY_BYTES_VALID: bool = true;

            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
                if !bytes.len().is_multiple_of(core::mem::size_of::<Self>()) {
                    return Err(UleError::length::<Self>(bytes.len()));
                }
                Ok(())
            }
        }

        impl AsULE for $t {
            type ULE = $name;
            #[inline]
            fn to_unaligned(self) -> Self::ULE {
                $name::new(self)
            }
            #[inline]
            fn from_unaligned(unaligned: Self::ULE) -> Self {
                unaligned.get()
            }
        }

        // Ordered by value, not by byte: little-endian bytes do not sort numerically.
        impl Ord for $name {
            fn cmp(&self, other: &Self) -> Ordering {
                self.get().cmp(&other.get())
            }
        }

        impl PartialOrd for $name {
            fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
                Some(self.cmp(other))
            }
        }

        impl fmt::Debug for $name {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                write!(f, "{}({:?})", stringify!($name), self.get())
            }
        }

        impl From<$t> for $name {
            fn from(value: $t) -> Self {
                $name::new(value)
            }
        }

        impl From<$name> for $t {
            fn from(unaligned: $name) -> Self {
                unaligned.get()
            }
        }

        // A stored field compares with a plain value: `header.magic == MAGIC`.
        impl PartialEq<$t> for $name {
            fn eq(&self, other: &$t) -> bool {
                self.get() == *other
            }
        }

        impl PartialOrd<$t> for $name {
            fn partial_cmp(&self, other: &$t) -> Option<Ordering> {
                Some(self.get().cmp(other))
            }
        }

        // And the other way: `MAGIC == header.magic`.
        impl PartialEq<$name> for $t {
            fn eq(&self, other: &$name) -> bool {
                *self == other.get()
            }
        }

        impl PartialOrd<$name> for $t {
            fn partial_cmp(&self, other: &$name) -> Option<Ordering> {
                Some(self.cmp(&other.get()))
            }
        }
    )*};
}

int_ule! {
    U16ULE => u16,
    U32ULE => u32,
    U64ULE => u64,
    U128ULE => u128,
    I16ULE => i16,
    I32ULE => i32,
    I64ULE => i64,
    I128ULE => i128,
}

/// The unaligned form of `char`: its scalar value in three little-endian bytes. It compares
/// with plain `char` values, either side of `==` or `<`.
#[repr(transparent)]
#[derive(Copy, Clone, PartialEq, Eq, Hash)]
pub struct CharULE([u8; 3]);

impl CharULE {
    /// Stores a character.
    #[inline]
    pub const fn new(c: char) -> Self {
        let [a, b, c, _] = (c as u32).to_le_bytes();
        CharULE([a, b, c])
    }

    /// Reads the stored character.
    #[inline]
    pub fn get(self) -> char {
        let scalar = Self::scalar(self.0);
        debug_assert!(is_scalar_value(scalar));
        // SAFETY: a `CharULE` is only made by `new`, from a `char`, or from bytes that
        // `validate_bytes` accepted; the field is private, so it holds a scalar value.
        unsafe { char::from_u32_unchecked(scalar) }
    }

    #[inline]
    fn scalar([a, b, c]: [u8; 3]) -> u32 {
        u32::from_le_bytes([a, b, c, 0])
    }
}

/// Whether `scalar` is a Unicode scalar value: at most 0x10FFFF and not a surrogate.
/// One comparison: moving the surrogates to the bottom of the range by the XOR and then
/// below zero by the subtraction leaves the valid values exactly those under a bound.
#[inline]
fn is_scalar_value(scalar: u32) -> bool {
    (scalar ^ 0xD800).wrapping_sub(0x800) < 0x11_0000 - 0x800
}

/// Whether the three little-endian bytes `[_, b, c]` hold a scalar value, from `b` and `c`
/// alone: the low byte decides neither the bound nor a surrogate, so the check of
/// `is_scalar_value` runs on the upper sixteen bits with the constants shifted by eight,
/// one two-byte load and no shift.
#[inline]
fn is_scalar_value_high(b: u8, c: u8) -> bool {
    (u16::from_le_bytes([b, c]) ^ 0xD8).wrapping_sub(0x8) < 0x11_00 - 0x8
}

/// Whether every three-byte chunk of `bytes` (a multiple of three long) is a scalar value.
#[inline]
fn all_scalar_values(bytes: &[u8]) -> bool {
    let valid = |c: &[u8]| is_scalar_value_high(c[1], c[2]);
    let mut blocks = bytes.chunks_exact(3 * BLOCK / 4);
    for block in &mut blocks {
        // No early exit inside a block: every chunk is looked at and the answers combined.
        if !block
            .chunks_exact(3)
            .fold(true, |all, chunk| all & valid(chunk))
        {
            return false;
        }
    }
    blocks.remainder().chunks_exact(3).all(valid)
}

// SAFETY: a byte array has alignment 1 and no padding; the validator accepts a whole
// number of three-byte chunks, each a Unicode scalar value (not a surrogate, not above
// 0x10FFFF), which are exactly the patterns `CharULE::new` produces.
unsafe impl ULE for CharULE {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        // One character, as a struct's field check passes it: one two-byte compare, which
        // stays this cheap where the compiler keeps the block loop out of line.
        let valid = match *bytes {
            [_, b, c] => is_scalar_value_high(b, c),
            _ if !bytes.len().is_multiple_of(3) => {
                return Err(UleError::length::<Self>(bytes.len()))
            }
            _ => all_scalar_values(bytes),
        };
        match valid {
            true => Ok(()),
            false => Err(UleError::parse::<Self>()),
        }
    }

    fn locate_fault(bytes: &[u8], _: &mut Locator) -> String {
        let value = u32::from(bytes[0]) | u32::from(bytes[1]) << 8 | u32::from(bytes[2]) << 16;
        match value {
            0xD800..=0xDFFF => format!("{value:#X} is not a char: a surrogate"),
            _ => format!("{value:#X} is not a char: past U+10FFFF"),
        }
    }
}

impl From<char> for CharULE {
    fn from(c: char) -> Self {
        CharULE::new(c)
    }
}

impl From<CharULE> for char {
    fn from(unaligned: CharULE) -> Self {
        unaligned.get()
    }
}

// A stored character compares with a plain one, both ways, by scalar value.
impl PartialEq<char> for CharULE {
    fn eq(&self, other: &char) -> bool {
        self.get() == *other
    }
}

impl PartialOrd<char> for CharULE {
    fn partial_cmp(&self, other: &char) -> Option<Ordering> {
        Some(self.get().cmp(other))
    }
}

impl PartialEq<CharULE> for char {
    fn eq(&self, other: &CharULE) -> bool {
        *self == other.get()
    }
}

impl PartialOrd<CharULE> for char {
    fn partial_cmp(&self, other: &CharULE) -> Option<Ordering> {
        Some(self.cmp(&other.get()))
    }
}

impl AsULE for char {
    type ULE = CharULE;
    #[inline]
    fn to_unaligned(self) -> Self::ULE {
        CharULE::new(self)
    }
    #[inline]
    fn from_unaligned(unaligned: Self::ULE) -> Self {
        unaligned.get()
    }
}

impl Ord for CharULE {
    #[inline]
    fn cmp(&self, other: &Self) -> Ordering {
        Self::scalar(self.0).cmp(&Self::scalar(other.0))
    }
}

impl PartialOrd for CharULE {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        Some(self.cmp(other))
    }
}

impl fmt::Debug for CharULE {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "CharULE({:?})", self.get())
    }
}

#[cfg(test)]
mod tests {
    use super::{CharULE, ULE};
    use std::vec::Vec;

    /// The upper sixteen bits of a `char`'s code point to try: every one, or under Miri
    /// the edges of the ranges and a stride between them.
    fn scalar_highs() -> Vec<u32> {
        match cfg!(miri) {
            true => [0xD7, 0xD8, 0xDF, 0xE0, 0x10FF, 0x1100, 0xFFFF]
                .into_iter()
                .chain((0..=0xFFFF).step_by(251))
                .collect(),
            false => (0..=0xFFFF).collect(),
        }
    }

    /// The block validators look at whole blocks before they branch: one bad element
    /// must be found at every position of slices shorter and longer than a block.
    #[test]
    fn one_bad_element_is_found_anywhere() {
        // Under Miri, which interprets every step, the lengths around the blocks' edges.
        let lengths: Vec<usize> = match cfg!(miri) {
            true => [0, 1, 7, 8, 9, 63, 64, 65, 129].into(),
            false => (0..200).collect(),
        };
        for n in lengths {
            let mut flags = [0u8, 1].repeat(n / 2 + 1);
            flags.truncate(n);
            assert!(bool::validate_bytes(&flags).is_ok(), "{n} bools");
            for at in 0..n {
                let good = flags[at];
                flags[at] = 2;
                assert!(
                    bool::validate_bytes(&flags).is_err(),
                    "{n} bools, 2 at {at}"
                );
                flags[at] = good;
            }

            let text: Vec<CharULE> = "aé中🦀".chars().cycle().take(n).map(CharULE::new).collect();
            let mut bytes = CharULE::slice_as_bytes(&text).to_vec();
            assert!(CharULE::validate_bytes(&bytes).is_ok(), "{n} chars");
            for at in 0..n {
                let good: [u8; 3] = bytes[3 * at..3 * at + 3].try_into().unwrap();
                // A surrogate and the first value past the last scalar value.
                for bad in [[0x00, 0xD8, 0x00], [0xFF, 0xDF, 0x00], [0x00, 0x00, 0x11]] {
                    bytes[3 * at..3 * at + 3].copy_from_slice(&bad);
                    assert!(
                        CharULE::validate_bytes(&bytes).is_err(),
                        "{n} chars, bad at {at}"
                    );
                }
                bytes[3 * at..3 * at + 3].copy_from_slice(&good);
            }
        }
        // Discriminants 3..=7, around and across the edges.
        for n in [1, 63, 64, 65, 200] {
            let mut levels: Vec<u8> = (0..n).map(|i| 3 + (i % 5) as u8).collect();
            assert!(super::bytes_in_range(&levels, 3, 7));
            for (at, bad) in [(0, 2), (n / 2, 8), (n - 1, 0), (n - 1, 255)] {
                let good = levels[at];
                levels[at] = bad;
                assert!(!super::bytes_in_range(&levels, 3, 7), "{n}: {bad} at {at}");
                levels[at] = good;
            }
        }
        // The check on the upper sixteen bits agrees with the full one everywhere; under
        // Miri, at the edges of the ranges and at a stride between them.
        for high in scalar_highs() {
            for low in [0, 0x7F, 0xFF] {
                let [_, b, c, _] = (high << 8 | low).to_le_bytes();
                assert_eq!(
                    super::is_scalar_value_high(b, c),
                    super::is_scalar_value(high << 8 | low),
                    "{high:#x}{low:02x}"
                );
            }
        }
        // The edges of the valid ranges.
        for (scalar, valid) in [
            (0xD7FF, true),
            (0xD800, false),
            (0xDFFF, false),
            (0xE000, true),
            (0x10FFFF, true),
            (0x110000, false),
            (0xFFFFFF, false),
        ] {
            let bytes = &u32::to_le_bytes(scalar)[..3];
            assert_eq!(CharULE::validate_bytes(bytes).is_ok(), valid, "{scalar:#x}");
        }
    }

    /// A single element takes a path of its own in each validator: it must give the
    /// verdict and the error of the same element inside a longer slice.
    #[test]
    fn one_element_agrees_with_the_slice_path() {
        use super::bytes_in_range;
        for b in 0..=u8::MAX {
            assert_eq!(
                bool::validate_bytes(&[b]),
                bool::validate_bytes(&[1, b]),
                "bool {b}"
            );
            for (low, high) in [(0, 4), (3, 7), (1, 1), (250, 255), (0, 255)] {
                assert_eq!(
                    bytes_in_range(&[b], low, high),
                    bytes_in_range(&[low, b], low, high),
                    "{b} in {low}..={high}"
                );
            }
        }
        for high in scalar_highs() {
            for low in [0, 0xFF] {
                let [a, b, c, _] = (high << 8 | low).to_le_bytes();
                assert_eq!(
                    CharULE::validate_bytes(&[a, b, c]),
                    CharULE::validate_bytes(&[b'a', 0, 0, a, b, c]),
                    "{high:#x}{low:02x}"
                );
            }
        }
        // Lengths that are not whole characters keep their length error.
        for len in [1, 2, 4, 5] {
            let bytes = [b'a'; 5];
            assert_eq!(
                CharULE::validate_bytes(&bytes[..len]),
                Err(super::UleError::length::<CharULE>(len)),
                "{len} bytes"
            );
        }
    }
}
