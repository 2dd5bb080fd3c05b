//! Encoding values into variable-size types and boxing them.

use kestrow::ule::{encode_varule_to_box, EncodeAsVarULE, VarULE};
use kestrow::{KestRow, KestSlice};
use std::borrow::Cow;

#[test]
fn built_in_encoders_produce_the_target_bytes() {
    let s: Box<str> = encode_varule_to_box(&String::from("grün"));
    assert_eq!(&*s, "grün");
    let s: Box<str> = encode_varule_to_box("borrowed");
    assert_eq!(&*s, "borrowed");
    let s: Box<str> = encode_varule_to_box(&Cow::<str>::Owned("cow".into()));
    assert_eq!(&*s, "cow");
    let s: Box<str> = encode_varule_to_box(&Box::<str>::from("box"));
    assert_eq!(&*s, "box");

    let bytes: Box<[u8]> = encode_varule_to_box(&vec![1u8, 2, 3]);
    assert_eq!(&*bytes, [1, 2, 3]);

    let values: Box<KestSlice<u32>> = encode_varule_to_box(&[7u32, 0x0100][..]);
    assert_eq!(values.to_vec(), [7, 0x0100]);
    assert_eq!(VarULE::as_bytes(&*values), [7, 0, 0, 0, 0, 1, 0, 0]);
    let from_vec: Box<KestSlice<u32>> = encode_varule_to_box(&vec![7u32, 0x0100]);
    assert_eq!(from_vec, values);
    let from_row: Box<KestSlice<u32>> =
        encode_varule_to_box(&KestRow::alloc_from_slice(&[7u32, 0x0100]));
    assert_eq!(from_row, values);

    let empty: Box<KestSlice<char>> = encode_varule_to_box(&Vec::<char>::new());
    assert!(empty.is_empty());
}

#[test]
fn the_two_ways_of_encoding_agree() {
    // The slice form and the length-and-write form must describe the same bytes.
    let values = [1u16, 2, 0xFFFF];
    let by_slices =
        <[u16] as EncodeAsVarULE<KestSlice<u16>>>::encode_var_ule_as_slices(&values, |s| {
            s.concat()
        });
    let mut by_write = vec![0; EncodeAsVarULE::<KestSlice<u16>>::encode_var_ule_len(&values[..])];
    EncodeAsVarULE::<KestSlice<u16>>::encode_var_ule_write(&values[..], &mut by_write);
    assert_eq!(by_slices, by_write);
}

/// Claims to encode a `str` but writes bytes that are not UTF-8.
struct NotUtf8;

unsafe impl EncodeAsVarULE<str> for NotUtf8 {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
        cb(&[b"ok", &[0xFF]])
    }
}

#[test]
#[should_panic(expected = "invalid encoding")]
fn a_faulty_encoder_panics_instead_of_producing_an_invalid_value() {
    let _: Box<str> = encode_varule_to_box(&NotUtf8);
}
