//! `#[make_varule]` on a struct with one borrowed variable-size field: values are
//! encoded with the runtime, validated, read back in place and compared.
//!
//! The modules holding the generated types import only the field types the user
//! writes (`Cow`); everything the generated code names is reached by full path.

mod person {
    use std::borrow::Cow;

    // Decoys: generated code that named any of these without a full path would pick
    // them up and fail to compile.
    #[allow(dead_code)]
    struct Box;
    #[allow(dead_code)]
    struct ToOwned;
    #[allow(dead_code)]
    struct VarULE;
    #[allow(dead_code, clippy::upper_case_acronyms)]
    struct ULE;
    #[allow(dead_code)]
    struct AsULE;
    #[allow(dead_code)]
    struct EncodeAsVarULE;
    #[allow(dead_code)]
    struct KestFrom;
    #[allow(dead_code)]
    struct MultiFieldsULE;
    #[allow(dead_code)]
    struct Formatter;
    #[allow(dead_code)]
    struct Hasher;

    #[kestrow_derive::make_varule(PersonULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    #[kestrow::derive(Debug, Hash)]
    pub struct Person<'a> {
        pub a: u32,
        pub name: Cow<'a, str>,
    }
}

use person::{Person, PersonULE};
use std::borrow::Cow;

fn person(a: u32, name: &str) -> Person<'_> {
    Person {
        a,
        name: Cow::Borrowed(name),
    }
}

fn encode(p: &Person) -> Box<PersonULE> {
    kestrow::ule::encode_varule_to_box(p)
}

fn parse(bytes: &[u8]) -> Result<&PersonULE, kestrow::ule::UleError> {
    <PersonULE as kestrow::ule::VarULE>::parse_bytes(bytes)
}

fn bytes_of(ule: &PersonULE) -> &[u8] {
    kestrow::ule::VarULE::as_bytes(ule)
}

#[test]
fn encodes_the_fixed_field_then_the_string() {
    let boxed = encode(&person(0x0102_0304, "héllo"));
    let mut expected = vec![4, 3, 2, 1];
    expected.extend_from_slice("héllo".as_bytes());
    assert_eq!(bytes_of(&boxed), &expected[..]);
    // The reference impl encodes the same bytes.
    let p = person(0x0102_0304, "héllo");
    let via_ref: Box<PersonULE> = kestrow::ule::encode_varule_to_box(&&p);
    assert_eq!(bytes_of(&via_ref), &expected[..]);
}

#[test]
fn parsed_bytes_read_back_in_place() {
    let bytes = bytes_of(&encode(&person(7, "name"))).to_vec();
    let ule = parse(&bytes).unwrap();
    assert_eq!(<u32 as kestrow::ule::AsULE>::from_unaligned(ule.a), 7);
    assert_eq!(&ule.name, "name");
}

#[test]
fn kest_from_borrows_the_string_from_the_encoded_bytes() {
    let bytes = bytes_of(&encode(&person(9, "borrowed"))).to_vec();
    let ule = parse(&bytes).unwrap();
    let back = <Person as kestrow::KestFrom<PersonULE>>::kest_from(ule);
    assert_eq!(back, person(9, "borrowed"));
    match &back.name {
        Cow::Borrowed(s) => {
            let range = bytes.as_ptr_range();
            assert!(
                range.contains(&s.as_ptr()),
                "the str points into the encoded bytes"
            );
            assert_eq!(s.as_ptr(), bytes[4..].as_ptr());
        }
        Cow::Owned(_) => panic!("KestFrom copied the string"),
    }
    assert_eq!(Person::from(ule), back);
}

#[test]
fn rejects_what_is_not_an_encoding() {
    let cases: &[(&str, &[u8])] = &[
        ("empty", &[]),
        ("shorter than the fixed field", &[1, 2, 3]),
        ("bad UTF-8 in the string", &[1, 0, 0, 0, b'a', 0xFF]),
        ("a lone continuation byte", &[1, 0, 0, 0, 0x80]),
        ("a truncated code point", &[1, 0, 0, 0, 0xC3]),
    ];
    for (what, bytes) in cases {
        assert!(parse(bytes).is_err(), "{what}");
    }
    // The fixed field alone is a person with an empty name.
    let ule = parse(&[5, 0, 0, 0]).unwrap();
    assert_eq!(Person::from(ule), person(5, ""));
}

#[test]
fn ordering_is_the_user_structs_not_the_bytes() {
    // 256 encodes as [0, 1, ..] and 1 as [1, 0, ..]: bytes order them the other way.
    let low = encode(&person(1, "z"));
    let high = encode(&person(256, "a"));
    assert!(bytes_of(&high) < bytes_of(&low));
    assert!(*low < *high);
    assert_eq!(low.cmp(&high), core::cmp::Ordering::Less);
    let same_a = encode(&person(1, "y"));
    assert!(*same_a < *low);
    assert_eq!(low.partial_cmp(&low), Some(core::cmp::Ordering::Equal));
}

#[test]
fn equality_and_hash_follow_the_bytes() {
    use std::hash::{Hash, Hasher};
    fn hash_of<T: Hash + ?Sized>(v: &T) -> u64 {
        let mut h = std::collections::hash_map::DefaultHasher::new();
        v.hash(&mut h);
        h.finish()
    }
    let a = encode(&person(3, "same"));
    let b = encode(&person(3, "same"));
    let c = encode(&person(3, "other"));
    assert_eq!(*a, *b);
    assert_ne!(*a, *c);
    assert_eq!(hash_of(&*a), hash_of(&*b));
    let mut bytes_hasher = std::collections::hash_map::DefaultHasher::new();
    bytes_hasher.write(bytes_of(&a));
    assert_eq!(hash_of(&*a), bytes_hasher.finish());
}

#[test]
fn to_owned_copies_into_a_new_box() {
    let bytes = bytes_of(&encode(&person(11, "owned"))).to_vec();
    let ule = parse(&bytes).unwrap();
    let owned: Box<PersonULE> = std::borrow::ToOwned::to_owned(ule);
    assert_eq!(&*owned, ule);
    assert_ne!(bytes_of(&owned).as_ptr(), bytes.as_ptr());
}

#[test]
fn debug_prints_as_the_user_struct() {
    let p = person(42, "dbg \"quoted\"");
    assert_eq!(format!("{:?}", encode(&p)), format!("{:?}", p));
    assert_eq!(format!("{:#?}", encode(&p)), format!("{:#?}", p));
}

#[test]
fn companion_serves_as_a_map_value() {
    type Map<'a> = kestrow::maps::KestMap<'a, u32, PersonULE>;
    let alice = person(30, "alice");
    let bob = person(40, "bob");
    let map = Map::from_pairs([(2u32, &bob), (1u32, &alice)]);
    let one = <u32 as kestrow::ule::AsULE>::to_unaligned(1);
    assert_eq!(Person::from(map.get(&one).unwrap()), alice);
    let owned: Box<PersonULE> = kestrow::ule::VarULE::to_boxed(map.get(&2u32).unwrap());
    assert_eq!(Person::from(&*owned), bob);
}
