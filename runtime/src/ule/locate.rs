//! Where bytes that failed validation go wrong: the path to the fault through fields and
//! list elements, its byte offset in the input and what is wrong there.
//!
//! The validators stay as they are, and answer only yes or no (a [`UleError`]); the
//! fault is looked for after one has said no, by [`Fault::find`], which walks the bytes
//! again the slow way, through each type's [`VarULE::locate_fault`] or
//! [`ULE::locate_fault`].

use super::{UleError, UleErrorKind, VarULE, ULE};
use alloc::string::String;
use core::fmt::{self, Write};

/// Why and where bytes are not a valid value of a type.
///
/// ```
/// use kestrow::ule::{Fault, VarULE};
/// use kestrow::VarKestSlice;
///
/// // Two strings, the second not UTF-8 from its second byte.
/// let bytes = b"\x02\0\0\0\x02\0\0\0abx\xff";
/// assert!(VarKestSlice::<str>::parse_bytes(bytes).is_err());
/// let fault = Fault::find::<VarKestSlice<str>>(bytes).unwrap();
/// assert_eq!(fault.path(), "[1]");
/// assert_eq!(fault.offset(), 11);
/// assert_eq!(fault.reason(), "invalid UTF-8");
/// assert_eq!(fault.to_string(), "VarKestSlice<str>: invalid UTF-8 at [1], byte 11");
/// ```
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Fault {
    type_name: String,
    path: String,
    offset: usize,
    reason: String,
}

impl Fault {
    /// The fault of `bytes` read as a `T`, or `None` when they are a valid `T`.
    pub fn find<T: VarULE + ?Sized>(bytes: &[u8]) -> Option<Fault> {
        T::validate_bytes(bytes).err()?;
        let mut at = Locator::new();
        let reason = T::locate_fault(bytes, &mut at);
        Some(at.fault(short_type_name::<T>(), reason))
    }

    /// The fault of `bytes` read as a slice of `T`, or `None` when they are one.
    pub fn find_in_slice<T: ULE>(bytes: &[u8]) -> Option<Fault> {
        super::validate_slice::<T>(bytes).err()?;
        let mut at = Locator::new();
        let reason = locate_in_slice::<T>(bytes, &mut at);
        let mut name = String::from("[");
        name.push_str(&short_type_name::<T>());
        name.push(']');
        Some(at.fault(name, reason))
    }

    /// The type the bytes were read as, named without module paths.
    pub fn type_name(&self) -> &str {
        &self.type_name
    }

    /// The way from the whole value to the fault: field names as the user's struct has
    /// them and list indices, such as `places[1234].alt_names[2]`; empty when the fault
    /// is the value's own.
    pub fn path(&self) -> &str {
        &self.path
    }

    /// The offset in the input of the first byte found wrong, or of the part that is.
    pub fn offset(&self) -> usize {
        self.offset
    }

    /// What is wrong there, such as "invalid UTF-8".
    pub fn reason(&self) -> &str {
        &self.reason
    }
}

impl fmt::Display for Fault {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{}: {}", self.type_name, self.reason)?;
        match self.path.is_empty() {
            true => write!(f, " at byte {}", self.offset),
            false => write!(f, " at {}, byte {}", self.path, self.offset),
        }
    }
}

impl core::error::Error for Fault {}

/// The way down to a fault, as [`VarULE::locate_fault`] and [`ULE::locate_fault`] walk
/// it: each step into a part of the value names it and moves the offset to its start.
#[derive(Clone, Debug)]
pub struct Locator {
    path: String,
    offset: usize,
}

impl Locator {
    fn new() -> Self {
        Locator {
            path: String::new(),
            offset: 0,
        }
    }

    /// Steps into the field `name`, which starts `start` bytes into the current part.
    pub fn field(&mut self, name: &str, start: usize) {
        if !self.path.is_empty() {
            self.path.push('.');
        }
        self.path.push_str(name);
        self.offset += start;
    }

    /// Steps into element `index`, which starts `start` bytes into the current part.
    pub fn element(&mut self, index: usize, start: usize) {
        let _ = write!(self.path, "[{index}]");
        self.offset += start;
    }

    /// Moves the offset `by` bytes further into the current part, without a step.
    pub fn skip(&mut self, by: usize) {
        self.offset += by;
    }

    fn fault(self, type_name: String, reason: String) -> Fault {
        Fault {
            type_name,
            path: self.path,
            offset: self.offset,
            reason,
        }
    }
}

/// What is wrong at a fault, as [`Fault::reason`] says it.
pub type Reason = String;

/// The reason for the byte of an enum's companion that is not one of its discriminants;
/// `name` is the enum's.
pub fn not_a_discriminant(bytes: &[u8], name: &str) -> Reason {
    match bytes.first() {
        Some(byte) => alloc::format!("byte {byte} is not a discriminant of `{name}`"),
        None => alloc::format!("no byte for a `{name}`"),
    }
}

/// The fault of `bytes` as a `T`, having stepped into it through `at`, or nothing when
/// they are a valid `T`: the check of a part of a value, for the value's own
/// `locate_fault`.
pub fn locate_as<T: VarULE + ?Sized>(bytes: &[u8], at: &mut Locator) -> Option<Reason> {
    T::validate_bytes(bytes).err()?;
    Some(T::locate_fault(bytes, at))
}

/// The reason a validator's error gives, for a type that has no more to say.
pub fn reason_of(error: UleError) -> String {
    let name = short_name(error.type_name());
    match error.kind() {
        UleErrorKind::Length { len } => alloc::format!("{len} bytes are no whole `{name}`"),
        UleErrorKind::Parse => alloc::format!("not a valid `{name}`"),
    }
}

/// The fault of a slice of `T` that its validator refused: its length, or the first
/// element `T` refuses.
pub fn locate_in_slice<T: ULE>(bytes: &[u8], at: &mut Locator) -> String {
    let size = core::mem::size_of::<T>();
    if !bytes.len().is_multiple_of(size) {
        return alloc::format!(
            "{} bytes are no whole number of `{}` ({size} bytes each)",
            bytes.len(),
            short_type_name::<T>()
        );
    }
    for (i, element) in bytes.chunks_exact(size).enumerate() {
        if T::validate_bytes(element).is_err() {
            at.element(i, i * size);
            return T::locate_fault(element, at);
        }
    }
    // A validator that refuses a slice whose every element it accepts.
    reason_of(UleError::parse::<[T]>())
}

/// `T`'s name without module paths: `VarKestSlice<PlaceULE, Index16>`, not
/// `kestrow::vecs::slice::VarKestSlice<gazetteer::PlaceULE, kestrow::vecs::format::Index16>`.
pub fn short_type_name<T: ?Sized>() -> String {
    short_name(core::any::type_name::<T>())
}

fn short_name(full: &str) -> String {
    let mut out = String::with_capacity(full.len());
    let mut word = String::new();
    let mut chars = full.chars().peekable();
    while let Some(c) = chars.next() {
        if c.is_alphanumeric() || c == '_' {
            word.push(c);
        } else if c == ':' && chars.peek() == Some(&':') {
            // The end of a module's name: what follows names the item.
            chars.next();
            word.clear();
        } else {
            out.push_str(&word);
            word.clear();
            out.push(c);
        }
    }
    out.push_str(&word);
    out
}

#[cfg(test)]
mod tests {
    use super::short_name;

    #[test]
    fn names_lose_their_module_paths() {
        for (full, short) in [
            ("u8", "u8"),
            ("kestrow::ule::plain::U16ULE", "U16ULE"),
            (
                "kestrow::vecs::slice::VarKestSlice<gazetteer::PlaceULE, kestrow::vecs::format::Index16>",
                "VarKestSlice<PlaceULE, Index16>",
            ),
            ("[kestrow::ule::plain::CharULE]", "[CharULE]"),
            ("&'static str", "&'static str"),
            ("(u8, a::B)", "(u8, B)"),
        ] {
            assert_eq!(short_name(full), short, "{full}");
        }
    }
}
