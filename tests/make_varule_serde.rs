//! Serde support of make_varule companions: human-readable formats see the user
//! struct, binary formats the encoded bytes.
//!
//! The module holding the generated types imports only the field type the user writes.

mod person {
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(PersonULE)]
    #[derive(
        Clone, Debug, PartialEq, Eq, PartialOrd, Ord, serde::Serialize, serde::Deserialize,
    )]
    #[kestrow::derive(Serialize, Deserialize, Debug)]
    pub struct Person<'a> {
        pub age: u32,
        #[serde(borrow)]
        pub name: Cow<'a, str>,
    }
}

use person::{Person, PersonULE};
use std::borrow::Cow;

fn person(age: u32, name: &str) -> Person<'_> {
    Person {
        age,
        name: Cow::Borrowed(name),
    }
}

fn boxed(p: &Person) -> Box<PersonULE> {
    kestrow::ule::encode_varule_to_box(p)
}

fn bytes_of(ule: &PersonULE) -> &[u8] {
    kestrow::ule::VarULE::as_bytes(ule)
}

#[test]
fn json_is_the_user_structs_json() {
    let p = person(36, "Ada \"the\" Countess");
    let ule = boxed(&p);
    let json = serde_json::to_string(&*ule).unwrap();
    assert_eq!(json, serde_json::to_string(&p).unwrap());
    assert_eq!(json, r#"{"age":36,"name":"Ada \"the\" Countess"}"#);
    let back: Box<PersonULE> = serde_json::from_str(&json).unwrap();
    assert!(back == ule);
    // A box deserialises from any JSON the user struct accepts.
    let spaced: Box<PersonULE> = serde_json::from_str(r#"{ "name": "x", "age": 1 }"#).unwrap();
    assert_eq!(Person::from(&*spaced), person(1, "x"));
}

#[test]
fn json_cannot_give_a_borrowed_companion() {
    let json = serde_json::to_string(&*boxed(&person(1, "a"))).unwrap();
    let err = serde_json::from_str::<&PersonULE>(&json).unwrap_err();
    assert_eq!(
        err.to_string(),
        "&PersonULE can only deserialize in zero-copy ways"
    );
}

#[test]
fn bincode_carries_the_encoded_bytes() {
    let p = person(0x0102_0304, "bytes");
    let ule = boxed(&p);
    let encoded = bincode::serialize(&*ule).unwrap();
    // bincode writes a byte string as its u64 length and the bytes.
    let mut expected = (bytes_of(&ule).len() as u64).to_le_bytes().to_vec();
    expected.extend_from_slice(bytes_of(&ule));
    assert_eq!(encoded, expected);

    let borrowed: &PersonULE = bincode::deserialize(&encoded).unwrap();
    assert!(borrowed == &*ule);
    assert_eq!(bytes_of(borrowed).as_ptr(), encoded[8..].as_ptr());
    let owned: Box<PersonULE> = bincode::deserialize(&encoded).unwrap();
    assert!(owned == ule);
    assert_eq!(Person::from(&*owned), p);
}

#[test]
fn bincode_rejects_bytes_that_are_not_an_encoding() {
    for payload in [&[1u8, 0, 0][..], &[1, 0, 0, 0, 0xFF]] {
        let encoded = bincode::serialize(&serde_bytes_like(payload)).unwrap();
        let err = bincode::deserialize::<&PersonULE>(&encoded).unwrap_err();
        // The runtime's validation error, passed through serde's custom error.
        let parse_error = <PersonULE as kestrow::ule::VarULE>::parse_bytes(payload).unwrap_err();
        assert_eq!(err.to_string(), parse_error.to_string());
        assert!(bincode::deserialize::<Box<PersonULE>>(&encoded).is_err());
    }
}

/// Serialises as a byte string, the way the companion does.
fn serde_bytes_like(bytes: &[u8]) -> impl serde::Serialize + '_ {
    struct Bytes<'b>(&'b [u8]);
    impl serde::Serialize for Bytes<'_> {
        fn serialize<S: serde::Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
            s.serialize_bytes(self.0)
        }
    }
    Bytes(bytes)
}
