//! Serialisation of the zero-copy containers: human-readable formats see the values,
//! binary formats see the encoded bytes, which deserialise without copying when the
//! format lends them.

use crate::cow::VarKestCow;
use crate::row::KestRow;
use crate::ule::{AsULE, VarULE};
use crate::vecs::{VarKestFormat, VarKestRow, VarKestSlice};
use alloc::boxed::Box;
use alloc::vec::Vec;
use core::fmt;
use core::marker::PhantomData;
use serde::de::{self, Deserialize, Deserializer, SeqAccess, Visitor};
use serde::ser::{Serialize, SerializeSeq, Serializer};

impl<T: AsULE + Serialize> Serialize for KestRow<'_, T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            let mut seq = serializer.serialize_seq(Some(self.len()))?;
            for value in self.iter() {
                seq.serialize_element(&value)?;
            }
            seq.end()
        } else {
            serializer.serialize_bytes(self.as_bytes())
        }
    }
}

impl<'de: 'a, 'a, T> Deserialize<'de> for KestRow<'a, T>
where
    T: AsULE + Deserialize<'de> + 'static,
{
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        if deserializer.is_human_readable() {
            Vec::<T>::deserialize(deserializer).map(KestRow::from)
        } else {
            deserializer.deserialize_bytes(BytesVisitor::<_, _, Self>::new(
                |bytes: &'de [u8]| KestRow::parse_bytes(bytes),
                |bytes: &[u8]| KestRow::<T>::parse_bytes(bytes).map(KestRow::into_owned),
            ))
        }
    }
}

impl<T, F> Serialize for VarKestRow<'_, T, F>
where
    T: VarULE + ?Sized + Serialize,
    F: VarKestFormat,
{
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            let mut seq = serializer.serialize_seq(Some(self.len()))?;
            for value in self.iter() {
                seq.serialize_element(value)?;
            }
            seq.end()
        } else {
            serializer.serialize_bytes(self.as_bytes())
        }
    }
}

impl<'de: 'a, 'a, T, F> Deserialize<'de> for VarKestRow<'a, T, F>
where
    T: VarULE + ?Sized,
    Box<T>: Deserialize<'de>,
    F: VarKestFormat,
{
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        if deserializer.is_human_readable() {
            let elements = Vec::<Box<T>>::deserialize(deserializer)?;
            // Untrusted input may hold more than the index format can: an error, no panic.
            VarKestRow::try_from_elements(&elements).map_err(de::Error::custom)
        } else {
            deserializer.deserialize_bytes(BytesVisitor::<_, _, Self>::new(
                |bytes: &'de [u8]| VarKestRow::parse_bytes(bytes),
                |bytes: &[u8]| {
                    VarKestSlice::<T, F>::parse_bytes(bytes)
                        .map(|s| VarKestRow::from_var_kest_slice(s).into_owned())
                },
            ))
        }
    }
}

impl<T: VarULE + ?Sized + Serialize> Serialize for VarKestCow<'_, T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        (**self).serialize(serializer)
    }
}

impl<'de: 'a, 'a, T> Deserialize<'de> for VarKestCow<'a, T>
where
    T: VarULE + ?Sized,
    Box<T>: Deserialize<'de>,
    &'a T: Deserialize<'de>,
{
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        if deserializer.is_human_readable() {
            Box::<T>::deserialize(deserializer).map(VarKestCow::new_owned)
        } else {
            <&'a T>::deserialize(deserializer).map(VarKestCow::new_borrowed)
        }
    }
}

/// Reads a byte string: borrowed bytes are parsed in place, transient ones are parsed and
/// copied.
struct BytesVisitor<B, C, R> {
    borrowed: B,
    copied: C,
    result: PhantomData<fn() -> R>,
}

impl<B, C, R> BytesVisitor<B, C, R> {
    fn new(borrowed: B, copied: C) -> Self {
        BytesVisitor {
            borrowed,
            copied,
            result: PhantomData,
        }
    }
}

impl<'de, B, C, R> Visitor<'de> for BytesVisitor<B, C, R>
where
    B: FnOnce(&'de [u8]) -> Result<R, crate::ule::UleError>,
    C: FnOnce(&[u8]) -> Result<R, crate::ule::UleError>,
{
    type Value = R;

    fn expecting(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("the encoded bytes of a zero-copy container")
    }

    fn visit_borrowed_bytes<E: de::Error>(self, v: &'de [u8]) -> Result<R, E> {
        (self.borrowed)(v).map_err(E::custom)
    }

    fn visit_bytes<E: de::Error>(self, v: &[u8]) -> Result<R, E> {
        (self.copied)(v).map_err(E::custom)
    }

    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<R, A::Error> {
        // Some binary formats hand a byte string over as a sequence of bytes.
        let mut bytes = Vec::with_capacity(seq.size_hint().unwrap_or(0).min(4096));
        while let Some(b) = seq.next_element::<u8>()? {
            bytes.push(b);
        }
        (self.copied)(&bytes).map_err(de::Error::custom)
    }
}
