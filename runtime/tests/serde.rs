//! Serialisation of the containers: values for text formats, zero-copy bytes for binary.
#![cfg(feature = "serde")]

use kestrow::{KestRow, VarKestCow, VarKestRow};

#[derive(serde::Serialize, serde::Deserialize, Debug, PartialEq)]
struct Doc<'a> {
    #[serde(borrow)]
    numbers: KestRow<'a, u32>,
    #[serde(borrow)]
    words: VarKestRow<'a, str>,
    #[serde(borrow)]
    title: VarKestCow<'a, str>,
}

fn doc() -> Doc<'static> {
    Doc {
        numbers: KestRow::alloc_from_slice(&[1, 70_000]),
        words: VarKestRow::from(&["a", "bc"]),
        title: VarKestCow::from("t\"q"),
    }
}

#[test]
fn text_formats_see_the_values() {
    let json = serde_json::to_string(&doc()).unwrap();
    assert_eq!(
        json,
        r#"{"numbers":[1,70000],"words":["a","bc"],"title":"t\"q"}"#
    );
    let back: Doc = serde_json::from_str(&json).unwrap();
    assert_eq!(back, doc());
    assert!(back.numbers.is_owned() && back.words.is_owned() && back.title.is_owned());
}

#[test]
fn binary_formats_borrow_the_encoded_bytes() {
    let bin = bincode::serialize(&doc()).unwrap();
    let back: Doc = bincode::deserialize(&bin).unwrap();
    assert_eq!(back, doc());
    assert!(!back.numbers.is_owned() && !back.words.is_owned() && !back.title.is_owned());
    let range = bin.as_ptr_range();
    assert!(
        range.contains(&back.numbers.as_bytes().as_ptr()),
        "read in place"
    );
}

#[test]
fn binary_formats_reject_invalid_bytes() {
    // A `KestRow<u32>` of five bytes, and a list whose start runs past its data.
    let bad_row = bincode::serialize(&serde_bytes_of(&[1, 2, 3, 4, 5])).unwrap();
    let err = bincode::deserialize::<KestRow<u32>>(&bad_row).unwrap_err();
    assert!(err.to_string().contains("length 5"), "{err}");
    let bad_list = bincode::serialize(&serde_bytes_of(&[2, 0, 9, 0, b'a'])).unwrap();
    let err = bincode::deserialize::<VarKestRow<str>>(&bad_list).unwrap_err();
    assert!(err.to_string().contains("VarKestSlice"), "{err}");
}

/// Serialises as a byte string, as the containers do in binary formats.
fn serde_bytes_of(bytes: &[u8]) -> impl serde::Serialize + '_ {
    struct Bytes<'b>(&'b [u8]);
    impl serde::Serialize for Bytes<'_> {
        fn serialize<S: serde::Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
            s.serialize_bytes(self.0)
        }
    }
    Bytes(bytes)
}

#[test]
fn transient_bytes_are_validated_and_copied() {
    // serde_json hands byte arrays over as sequences, so the copying path is taken.
    let value: serde_json::Value = serde_json::json!([1, 0, 0, 0]);
    let row = <KestRow<u32> as serde::Deserialize>::deserialize(BinaryView(value)).unwrap();
    assert_eq!(row.to_vec(), [1]);
    assert!(row.is_owned());
}

/// A JSON value deserializer that claims not to be human-readable.
struct BinaryView(serde_json::Value);

impl<'de> serde::Deserializer<'de> for BinaryView {
    type Error = serde_json::Error;
    fn deserialize_any<V: serde::de::Visitor<'de>>(self, v: V) -> Result<V::Value, Self::Error> {
        serde::Deserializer::deserialize_any(self.0, v)
    }
    fn is_human_readable(&self) -> bool {
        false
    }
    serde::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string bytes byte_buf
        option unit unit_struct newtype_struct seq tuple tuple_struct map struct enum
        identifier ignored_any
    }
}

#[test]
fn text_input_too_long_for_the_index_is_an_error() {
    let json = serde_json::to_string(&vec![""; 65_536]).unwrap();
    let err = serde_json::from_str::<VarKestRow<str, kestrow::vecs::Index16>>(&json).unwrap_err();
    assert!(
        err.to_string()
            .contains("65536 elements of 0 bytes do not fit the index format Index16"),
        "{err}"
    );
    let default: VarKestRow<str> = serde_json::from_str(&json).unwrap();
    assert_eq!(default.len(), 65_536);
}
