//! Optional values from arbitrary bytes, against a model of their byte forms: a tag of 0
//! with a zero payload or 1 with a valid one (fixed size), no bytes or 1 and a valid value
//! (variable size). The first byte picks the type.
//!
//! The runtime must accept exactly what the model accepts, read what it accepts as the
//! model reads it, and give back exactly the input bytes when the values read are written
//! again: one byte pattern per value.

#![no_main]

use kestrow::ule::{encode_varule_to_box, AsULE, OptionVarULE, VarULE, ULE};
use kestrow::vecs::Index16;
use kestrow::KestSlice;
use kestrow_fuzz::options::{Entry, EntryULE, Spot};
use libfuzzer_sys::fuzz_target;

/// One fixed-size `Option` by the model: its value, or `None` for a pattern of none.
fn model_option<T>(record: &[u8], payload: impl Fn(&[u8]) -> Option<T>) -> Option<Option<T>> {
    match record.split_first()? {
        (0, rest) => rest.iter().all(|b| *b == 0).then_some(None),
        (1, rest) => payload(rest).map(Some),
        _ => None,
    }
}

fn model_u32(bytes: &[u8]) -> Option<u32> {
    Some(u32::from_le_bytes(bytes.try_into().ok()?))
}

fn model_char(bytes: &[u8]) -> Option<char> {
    let [a, b, c] = bytes.try_into().ok()?;
    char::from_u32(u32::from_le_bytes([a, b, c, 0]))
}

fn model_bool(bytes: &[u8]) -> Option<bool> {
    match bytes {
        [0] => Some(false),
        [1] => Some(true),
        _ => None,
    }
}

/// `Spot`: an id of two bytes, an optional `char` of four, an optional `bool` of two.
fn model_spot(bytes: &[u8]) -> Option<Spot> {
    if bytes.len() != 8 {
        return None;
    }
    Some(Spot {
        id: u16::from_le_bytes([bytes[0], bytes[1]]),
        letter: model_option(&bytes[2..6], model_char)?,
        flag: model_option(&bytes[6..8], model_bool)?,
    })
}

/// A slice by the model: every record's value, or `None` when the length is not whole
/// records or a record has none.
fn model_slice<T>(
    bytes: &[u8],
    size: usize,
    record: impl Fn(&[u8]) -> Option<T>,
) -> Option<Vec<T>> {
    if bytes.len() % size != 0 {
        return None;
    }
    bytes.chunks_exact(size).map(record).collect()
}

/// Parses `$bytes` as a slice of `$plain`'s unaligned form, compares verdict and values
/// with the model, reads them again through `KestSlice`, writes them back and compares
/// the order of neighbours with that of the values.
macro_rules! check_fixed {
    ($bytes:expr, $plain:ty, $record:expr) => {{
        type U = <$plain as AsULE>::ULE;
        let bytes: &[u8] = $bytes;
        let model = model_slice(bytes, core::mem::size_of::<U>(), $record);
        let parsed = U::parse_bytes_to_slice(bytes);
        assert_eq!(parsed.is_ok(), model.is_some(), "verdict on {bytes:?}");
        if let (Ok(slice), Some(values)) = (parsed, model) {
            let read: Vec<$plain> = slice.iter().map(|u| <$plain>::from_unaligned(*u)).collect();
            assert_eq!(read, values);
            let kest = KestSlice::<$plain>::from_ule_slice(slice);
            assert!(kest.iter().eq(values.iter().copied()), "KestSlice::iter");
            assert!(kest.iter().rev().eq(values.iter().rev().copied()), "rev");
            let folded = kest.iter().fold(Vec::new(), |mut all, v| {
                all.push(v);
                all
            });
            assert_eq!(folded, values, "KestSlice::iter().fold");
            for (i, v) in values.iter().enumerate() {
                assert_eq!(kest.get(i), Some(*v), "KestSlice::get({i})");
            }
            let written: Vec<U> = values.iter().map(|v| v.to_unaligned()).collect();
            assert_eq!(U::slice_as_bytes(&written), bytes);
            for pair in slice.windows(2) {
                let plain =
                    <$plain>::from_unaligned(pair[0]).cmp(&<$plain>::from_unaligned(pair[1]));
                assert_eq!(pair[0].cmp(&pair[1]), plain);
                assert_eq!(pair[0] == pair[1], plain.is_eq());
            }
        }
    }};
}

/// One variable-size `Option` by the model: its value, or `None` for a pattern of none.
fn model_var<T>(bytes: &[u8], payload: impl Fn(&[u8]) -> Option<T>) -> Option<Option<T>> {
    match bytes.split_first() {
        None => Some(None),
        Some((1, rest)) => payload(rest).map(Some),
        Some(_) => None,
    }
}

fn model_str(bytes: &[u8]) -> Option<String> {
    std::str::from_utf8(bytes).ok().map(str::to_owned)
}

fn model_u16s(bytes: &[u8]) -> Option<Vec<u16>> {
    model_slice(bytes, 2, |b| Some(u16::from_le_bytes([b[0], b[1]])))
}

/// The list of strings, as the runtime reads it: its own check is fuzzed against the
/// earlier revision by the `lists` target.
fn model_strs(bytes: &[u8]) -> Option<Vec<String>> {
    let list = kestrow::VarKestSlice::<str>::parse_bytes(bytes).ok()?;
    Some(list.iter().map(str::to_owned).collect())
}

/// `Entry` by the model: an optional `u32` of five bytes, then three optional fields
/// behind the runtime's field index.
type EntryModel = (
    Option<u32>,
    Option<String>,
    Option<Vec<u16>>,
    Option<Vec<String>>,
);

fn model_entry(bytes: &[u8]) -> Option<EntryModel> {
    let (fixed, tail) = bytes.split_at_checked(5)?;
    let parent = model_option(fixed, model_u32)?;
    let fields = kestrow::ule::MultiFieldsULE::<3, Index16>::parse_bytes(tail).ok()?;
    // SAFETY: every byte string is a valid `[u8]`, and each field is validated as one
    // before it is read as one.
    let field = |i| unsafe {
        fields.validate_field::<[u8]>(i).ok()?;
        Some(fields.get_field::<[u8]>(i))
    };
    Some((
        parent,
        model_var(field(0)?, model_str)?,
        model_var(field(1)?, model_u16s)?,
        model_var(field(2)?, model_strs)?,
    ))
}

fn check_entry(bytes: &[u8]) {
    let model = model_entry(bytes);
    let parsed = EntryULE::parse_bytes(bytes);
    assert_eq!(parsed.is_ok(), model.is_some(), "verdict on {bytes:?}");
    let (Ok(parsed), Some((parent, name, scores, tags))) = (parsed, model) else {
        return;
    };
    assert_eq!(parsed.parent.get().map(|p| p.get()), parent);
    assert_eq!(parsed.name(), name.as_deref());
    assert_eq!(parsed.scores().map(|s| s.to_vec()), scores);
    let read_tags = parsed
        .tags()
        .map(|t| t.iter().map(str::to_owned).collect::<Vec<_>>());
    assert_eq!(read_tags, tags);
    let back = Entry::from(parsed);
    let written: Box<EntryULE> = encode_varule_to_box(&back);
    assert_eq!(written.as_bytes(), bytes);
}

fn check_var_str(bytes: &[u8]) {
    let model = model_var(bytes, model_str);
    let parsed = OptionVarULE::<str>::parse_bytes(bytes);
    assert_eq!(parsed.is_ok(), model.is_some(), "verdict on {bytes:?}");
    if let (Ok(parsed), Some(value)) = (parsed, model) {
        assert_eq!(parsed.get(), value.as_deref());
        let written: Box<OptionVarULE<str>> = encode_varule_to_box(&parsed.get());
        assert_eq!(written.as_bytes(), bytes);
    }
}

fuzz_target!(|data: &[u8]| {
    let Some((&which, bytes)) = data.split_first() else {
        return;
    };
    match which % 6 {
        0 => check_fixed!(bytes, Option<u32>, |r: &[u8]| model_option(r, model_u32)),
        1 => check_fixed!(bytes, Option<char>, |r: &[u8]| model_option(r, model_char)),
        2 => check_fixed!(bytes, Spot, model_spot),
        3 => check_fixed!(bytes, Option<Spot>, |r: &[u8]| model_option(r, model_spot)),
        4 => check_var_str(bytes),
        _ => check_entry(bytes),
    }
});
