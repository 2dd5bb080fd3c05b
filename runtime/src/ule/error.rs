use core::fmt;

/// What went wrong when bytes were read as a zero-copy type.
#[derive(Copy, Clone, PartialEq, Eq, Debug, Hash)]
pub enum UleErrorKind {
    /// The byte length cannot hold a whole number of values (or is too short).
    Length {
        /// The length of the rejected byte slice.
        len: usize,
    },
    /// The bytes do not form a valid value.
    Parse,
}

/// The error returned when bytes are not a valid encoding of a zero-copy type.
///
/// It records the kind of problem and the name of the type that rejected the bytes.
#[derive(Copy, Clone, PartialEq, Eq, Debug, Hash)]
pub struct UleError {
    kind: UleErrorKind,
    ty: &'static str,
}

impl UleError {
    /// A length error: `len` bytes cannot be read as values of `T`.
    pub fn length<T: ?Sized>(len: usize) -> Self {
        UleError {
            kind: UleErrorKind::Length { len },
            ty: core::any::type_name::<T>(),
        }
    }

    /// A parse error: the bytes are not a valid `T`.
    pub fn parse<T: ?Sized>() -> Self {
        UleError {
            kind: UleErrorKind::Parse,
            ty: core::any::type_name::<T>(),
        }
    }

    /// The kind of problem.
    pub fn kind(&self) -> UleErrorKind {
        self.kind
    }

    /// The name of the type that rejected the bytes, as `core::any::type_name` gives it.
    pub fn type_name(&self) -> &'static str {
        self.ty
    }
}

impl fmt::Display for UleError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self.kind {
            UleErrorKind::Length { len } => {
                write!(f, "invalid length {len} for a slice of type {}", self.ty)
            }
            UleErrorKind::Parse => write!(f, "could not parse bytes as type {}", self.ty),
        }
    }
}

impl core::error::Error for UleError {}
