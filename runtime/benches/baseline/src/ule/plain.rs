//! Unaligned forms of the primitive types.

use super::{AsULE, UleError, ULE};
use core::cmp::Ordering;
use core::fmt;

// SAFETY: `u8` and `i8` have size 1, alignment 1, no padding, and every byte is a valid
// value, so any byte slice is accepted.
unsafe impl ULE for u8 {
    #[inline]
    fn validate_bytes(_bytes: &[u8]) -> Result<(), UleError> {
        Ok(())
    }
}

// SAFETY: as for `u8`.
unsafe impl ULE for i8 {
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
        match bytes.iter().all(|b| *b <= 1) {
            true => Ok(()),
            false => Err(UleError::parse::<bool>()),
        }
    }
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
        #[doc = concat!("The unaligned little-endian form of `", stringify!($t), "`.")]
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
        }

        // SAFETY: a byte array has alignment 1 and no padding, and every byte pattern of
        // the right size is a valid value, so only the length is checked.
        unsafe impl ULE for $name {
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

/// The unaligned form of `char`: its scalar value in three little-endian bytes.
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
        match char::from_u32(Self::scalar(self.0)) {
            Some(c) => c,
            // A `CharULE` is only made from a `char` or from validated bytes.
            None => unreachable!("CharULE holds a valid scalar value"),
        }
    }

    fn scalar([a, b, c]: [u8; 3]) -> u32 {
        u32::from_le_bytes([a, b, c, 0])
    }
}

// SAFETY: a byte array has alignment 1 and no padding; the validator accepts a whole
// number of three-byte chunks, each a Unicode scalar value (not a surrogate, not above
// 0x10FFFF), which are exactly the patterns `CharULE::new` produces.
unsafe impl ULE for CharULE {
    fn validate_bytes(bytes: &[u8]) -> Result<(), UleError> {
        if !bytes.len().is_multiple_of(3) {
            return Err(UleError::length::<Self>(bytes.len()));
        }
        for chunk in bytes.chunks_exact(3) {
            let scalar = CharULE::scalar([chunk[0], chunk[1], chunk[2]]);
            if char::from_u32(scalar).is_none() {
                return Err(UleError::parse::<Self>());
            }
        }
        Ok(())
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
    fn cmp(&self, other: &Self) -> Ordering {
        self.get().cmp(&other.get())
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
