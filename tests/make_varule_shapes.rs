//! `#[make_varule]` on the other shapes: owning fields (String, Vec, Box), tuple
//! structs, a variable-size field before the fixed ones, a user VarULE type named with
//! `#[kestrow::varule(...)]`, and lists of companions.
//!
//! The modules holding the generated types import only the field types the user writes.

mod owned {
    // Owning fields cannot be lent out, so there is no KestFrom, and ordering (which
    // needs it) is skipped.
    #[kestrow_derive::make_varule(MessageULE)]
    #[kestrow::skip_derive(Ord)]
    #[derive(Clone, Debug, PartialEq)]
    pub struct Message {
        pub code: u16,
        pub text: String,
    }

    #[kestrow_derive::make_varule(BlobsULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct Blobs {
        pub flag: bool,
        pub name: Box<str>,
        pub data: Vec<u8>,
        pub extra: Box<[u8]>,
    }
}

mod tuples {
    use kestrow::KestRow;
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(LabelledULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Labelled<'a>(pub u32, pub Cow<'a, str>);

    #[kestrow_derive::make_varule(TrioULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Trio<'a>(pub char, pub &'a str, pub KestRow<'a, u16>);
}

mod reordered {
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(MixedULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Mixed<'a> {
        pub name: Cow<'a, str>,
        pub n: u32,
        pub c: char,
    }
}

mod nested {
    use kestrow::VarKestRow;
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(InnerULE)]
    #[kestrow::derive(Debug)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Inner<'a> {
        pub weight: u8,
        pub label: Cow<'a, str>,
    }

    #[kestrow_derive::make_varule(OuterULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Outer<'a> {
        pub id: u32,
        #[kestrow::varule(InnerULE)]
        pub inner: Inner<'a>,
    }

    #[kestrow_derive::make_varule(BothULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Both<'a> {
        #[kestrow::varule(InnerULE)]
        pub first: Inner<'a>,
        pub note: Cow<'a, str>,
    }

    #[kestrow_derive::make_varule(GroupULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Group<'a> {
        pub items: VarKestRow<'a, InnerULE>,
    }
}

use kestrow::ule::{AsULE, VarULE};
use std::borrow::Cow;

fn encode<S, T>(value: &S) -> Vec<u8>
where
    S: kestrow::ule::EncodeAsVarULE<T>,
    T: VarULE + ?Sized,
{
    let boxed: Box<T> = kestrow::ule::encode_varule_to_box(value);
    boxed.as_bytes().to_vec()
}

mod owning_fields {
    use super::owned::*;
    use super::*;

    #[test]
    fn string_field_is_a_str_tail() {
        let m = Message {
            code: 404,
            text: "not found".to_string(),
        };
        let bytes = encode::<_, MessageULE>(&m);
        let mut expected = 404u16.to_le_bytes().to_vec();
        expected.extend_from_slice(b"not found");
        assert_eq!(bytes, expected);
        let ule = MessageULE::parse_bytes(&bytes).unwrap();
        assert_eq!(<u16 as AsULE>::from_unaligned(ule.code), 404);
        assert_eq!(&ule.text, "not found");
        let owned: Box<MessageULE> = std::borrow::ToOwned::to_owned(ule);
        assert!(&*owned == ule);
        assert!(MessageULE::parse_bytes(&[0x94, 0x01, 0xFF]).is_err());
        assert!(MessageULE::parse_bytes(&[0x94]).is_err());
    }

    #[test]
    fn box_and_vec_fields_behind_getters() {
        let b = Blobs {
            flag: true,
            name: "boxed".into(),
            data: vec![1, 2, 3],
            extra: vec![9; 5].into_boxed_slice(),
        };
        let bytes = encode::<_, BlobsULE>(&b);
        let ule = BlobsULE::parse_bytes(&bytes).unwrap();
        assert!(<bool as AsULE>::from_unaligned(ule.flag));
        assert_eq!(ule.name(), "boxed");
        assert_eq!(ule.data(), &[1, 2, 3]);
        assert_eq!(ule.extra(), &[9; 5]);
        // `bool` rejects every byte but 0 and 1.
        let mut bad = bytes.clone();
        bad[0] = 2;
        assert!(BlobsULE::parse_bytes(&bad).is_err());
        assert!(ule == BlobsULE::parse_bytes(&bytes.clone()).unwrap());
    }
}

mod tuple_structs {
    use super::tuples::*;
    use super::*;

    #[test]
    fn one_variable_field_at_the_end() {
        let l = Labelled(5, Cow::Borrowed("five"));
        let bytes = encode::<_, LabelledULE>(&l);
        let ule = LabelledULE::parse_bytes(&bytes).unwrap();
        assert_eq!(<u32 as AsULE>::from_unaligned(ule.0), 5);
        assert_eq!(&ule.1, "five");
        let back = Labelled::from(ule);
        assert_eq!(back, l);
        assert_eq!(back.1.as_ptr(), bytes[4..].as_ptr());
        assert!(*ule < *encode_box(&Labelled(6, Cow::Borrowed("a"))));
    }

    fn encode_box(l: &Labelled) -> Box<LabelledULE> {
        kestrow::ule::encode_varule_to_box(l)
    }

    #[test]
    fn getters_are_numbered_by_field_position() {
        let values = [3u16, 300];
        let t = Trio('∑', "sum", kestrow::KestRow::alloc_from_slice(&values));
        let bytes = encode::<_, TrioULE>(&t);
        let ule = TrioULE::parse_bytes(&bytes).unwrap();
        assert_eq!(<char as AsULE>::from_unaligned(ule.0), '∑');
        assert_eq!(ule.field_1(), "sum");
        assert_eq!(ule.field_2().to_vec(), values);
        let back = <Trio as kestrow::KestFrom<TrioULE>>::kest_from(ule);
        assert_eq!(back, t);
        assert_eq!(encode::<_, TrioULE>(&back), bytes);
        // A char that is not a scalar value.
        let mut bad = bytes.clone();
        bad[..3].copy_from_slice(&[0x00, 0xD8, 0x00]);
        assert!(TrioULE::parse_bytes(&bad).is_err());
    }
}

mod variable_field_first {
    use super::reordered::*;
    use super::*;

    #[test]
    fn fixed_fields_are_written_first() {
        let m = Mixed {
            name: Cow::Borrowed("tail"),
            n: 0x0A0B_0C0D,
            c: 'x',
        };
        let bytes = encode::<_, MixedULE>(&m);
        let mut expected = 0x0A0B_0C0Du32.to_le_bytes().to_vec();
        expected.extend_from_slice(&[b'x', 0, 0]);
        expected.extend_from_slice(b"tail");
        assert_eq!(bytes, expected);
        let ule = MixedULE::parse_bytes(&bytes).unwrap();
        assert_eq!(&ule.name, "tail");
        assert_eq!(<char as AsULE>::from_unaligned(ule.c), 'x');
        assert_eq!(Mixed::from(ule), m);
    }
}

mod user_varule_fields {
    use super::nested::*;
    use super::*;

    fn inner(weight: u8, label: &str) -> Inner<'_> {
        Inner {
            weight,
            label: Cow::Borrowed(label),
        }
    }

    #[test]
    fn a_companion_as_the_only_variable_field() {
        let o = Outer {
            id: 77,
            inner: inner(3, "inside"),
        };
        let bytes = encode::<_, OuterULE>(&o);
        let mut expected = 77u32.to_le_bytes().to_vec();
        expected.push(3);
        expected.extend_from_slice(b"inside");
        assert_eq!(bytes, expected);
        let ule = OuterULE::parse_bytes(&bytes).unwrap();
        assert_eq!(Inner::from(&ule.inner), inner(3, "inside"));
        let back = Outer::from(ule);
        assert_eq!(back, o);
        assert!(matches!(back.inner.label, Cow::Borrowed(_)));
        // Missing the inner fixed field.
        assert!(OuterULE::parse_bytes(&bytes[..4]).is_err());
        let mut bad = bytes.clone();
        bad[5] = 0xFF;
        assert!(OuterULE::parse_bytes(&bad).is_err());
    }

    #[test]
    fn a_companion_among_several_variable_fields() {
        let b = Both {
            first: inner(1, "one"),
            note: Cow::Borrowed("note"),
        };
        let bytes = encode::<_, BothULE>(&b);
        let ule = BothULE::parse_bytes(&bytes).unwrap();
        assert_eq!(Inner::from(ule.first()), inner(1, "one"));
        assert_eq!(ule.note(), "note");
        assert_eq!(Both::from(ule), b);
        // The inner companion's own validation runs on its field: an empty first field
        // lacks Inner's fixed byte.
        let mut bad = bytes.clone();
        bad[..2].copy_from_slice(&0u16.to_le_bytes());
        assert!(BothULE::parse_bytes(&bad).is_err());
    }

    #[test]
    fn lists_of_companions_built_from_user_values() {
        let values = vec![inner(2, "b"), inner(1, "a"), inner(3, "")];
        let row: kestrow::VarKestRow<InnerULE> = kestrow::VarKestRow::from_elements(&values);
        assert_eq!(row.len(), 3);
        let read: Vec<Inner> = row.iter().map(Inner::from).collect();
        assert_eq!(read, values);
        let reparsed = kestrow::VarKestRow::<InnerULE>::parse_bytes(row.as_bytes()).unwrap();
        assert_eq!(reparsed, row);
        assert!(row.get(1).unwrap() < row.get(0).unwrap());

        // The same list as a field of another make_varule struct.
        let g = Group { items: row.clone() };
        let bytes = encode::<_, GroupULE>(&g);
        let ule = GroupULE::parse_bytes(&bytes).unwrap();
        let back = Group::from(ule);
        assert_eq!(back, g);
        assert!(!back.items.is_owned());
        let items: Vec<Inner> = ule.items.iter().map(Inner::from).collect();
        assert_eq!(items, values);
    }
}
