//! The generated encoder against safe user code that answers differently each time it
//! is asked: a field type that is the user's own, named like a standard one (`Vec`,
//! `String`, directly, through an alias or through `use ... as`), whose `Deref` gives
//! one value on the first call and another after it, itself or behind a second
//! `Deref`.
//!
//! Whatever such a field does, an encoding is either a valid value built from a single
//! reading of each field or a panic; it is never bytes that fail validation, which the
//! list builders keep without validating them in release builds. Run in release too:
//! `cargo test --release --test make_varule_lying_fields`.

mod lying {
    use std::cell::Cell;
    use std::ops::Deref;

    /// A list with the standard list's name: its `Deref` gives `first` on the first
    /// call and `later` on every call after it, and counts the calls.
    pub struct Vec<T> {
        first: std::vec::Vec<T>,
        later: std::vec::Vec<T>,
        calls: Cell<usize>,
    }

    impl<T: Clone> Vec<T> {
        pub fn new(first: &[T], later: &[T]) -> Self {
            Vec {
                first: first.to_vec(),
                later: later.to_vec(),
                calls: Cell::new(0),
            }
        }

        pub fn calls(&self) -> usize {
            self.calls.get()
        }
    }

    impl<T> Deref for Vec<T> {
        type Target = [T];
        fn deref(&self) -> &[T] {
            let n = self.calls.get();
            self.calls.set(n + 1);
            if n == 0 {
                &self.first
            } else {
                &self.later
            }
        }
    }

    /// The same for text, under the standard string's name.
    pub struct String {
        first: &'static str,
        later: &'static str,
        calls: Cell<usize>,
    }

    impl String {
        pub fn new(first: &'static str, later: &'static str) -> Self {
            String {
                first,
                later,
                calls: Cell::new(0),
            }
        }

        pub fn calls(&self) -> usize {
            self.calls.get()
        }
    }

    impl Deref for String {
        type Target = str;
        fn deref(&self) -> &str {
            let n = self.calls.get();
            self.calls.set(n + 1);
            if n == 0 {
                self.first
            } else {
                self.later
            }
        }
    }

    /// A list under another name, to be renamed `Vec` by an alias or a `use`.
    pub type List<T> = Vec<T>;

    /// A lying list behind one more `Deref`, which reaches the slice only through the
    /// lying one.
    pub struct Layered<T>(pub Vec<T>);

    impl<T> Deref for Layered<T> {
        type Target = Vec<T>;
        fn deref(&self) -> &Vec<T> {
            &self.0
        }
    }
}

mod kinds {
    /// A byte whose zero is no value, so that bytes an encoder left unwritten fail
    /// validation.
    #[kestrow_derive::make_ule(KindULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum Kind {
        Low = 1,
        High = 2,
    }
}

mod named {
    use crate::kinds::KindULE;
    use crate::lying::{String, Vec};

    #[kestrow_derive::make_varule(OneULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct One {
        pub id: u8,
        pub kinds: Vec<KindULE>,
    }

    #[kestrow_derive::make_varule(TwoULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct Two {
        pub kinds: Vec<KindULE>,
        pub name: String,
    }
}

mod aliased {
    use crate::kinds::KindULE;

    type Vec<T> = crate::lying::List<T>;

    #[kestrow_derive::make_varule(OneULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct One {
        pub id: u8,
        pub kinds: Vec<KindULE>,
    }
}

mod renamed {
    use crate::kinds::KindULE;
    use crate::lying::List as Vec;

    #[kestrow_derive::make_varule(OneULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct One(pub u8, pub Vec<KindULE>);
}

mod layered {
    use crate::kinds::KindULE;

    type Vec<T> = crate::lying::Layered<T>;

    #[kestrow_derive::make_varule(OneULE)]
    #[kestrow::skip_derive(Ord)]
    pub struct One {
        pub id: u8,
        pub kinds: Vec<KindULE>,
    }
}

use kestrow::ule::{AsULE, EncodeAsVarULE, VarULE};
use kestrow::VarKestRow;
use kinds::{Kind, KindULE};
use std::panic::{catch_unwind, AssertUnwindSafe};

fn ules(kinds: &[Kind]) -> std::vec::Vec<KindULE> {
    kinds.iter().map(|k| k.to_unaligned()).collect()
}

fn kinds_of(ules: &[KindULE]) -> std::vec::Vec<Kind> {
    ules.iter().map(|u| Kind::from_unaligned(*u)).collect()
}

/// Encodes the value `make` builds in the two ways the runtime builds encodings: alone
/// in a box, which is validated before it is handed out, and as the only element of a
/// list, which release builds keep as written. Each is the element's bytes, or `None`
/// when encoding panicked. A list that fails validation fails the test.
fn encode_both<S, T>(make: impl Fn() -> S) -> [Option<std::vec::Vec<u8>>; 2]
where
    S: EncodeAsVarULE<T>,
    T: VarULE + ?Sized,
{
    let boxed = catch_unwind(AssertUnwindSafe(|| {
        let boxed: Box<T> = kestrow::ule::encode_varule_to_box(&make());
        boxed.as_bytes().to_vec()
    }));
    let listed = catch_unwind(AssertUnwindSafe(|| {
        VarKestRow::<T>::from_elements(&[make()])
            .as_bytes()
            .to_vec()
    }));
    let listed = listed.ok().map(|bytes| {
        let row = VarKestRow::<T>::parse_bytes(&bytes)
            .unwrap_or_else(|e| panic!("the list holds an invalid encoding: {e}: {bytes:?}"));
        row.get(0).unwrap().as_bytes().to_vec()
    });
    [boxed.ok(), listed]
}

/// What a lying list answers, first and later: shorter, longer, empty, the same length
/// with other contents, and the same.
const ANSWERS: [(&[Kind], &[Kind]); 5] = [
    (&[Kind::Low, Kind::High, Kind::Low], &[Kind::High]),
    (&[Kind::High], &[Kind::Low, Kind::High, Kind::Low]),
    (&[Kind::High], &[]),
    (&[Kind::Low, Kind::Low], &[Kind::High, Kind::High]),
    (&[Kind::Low, Kind::High], &[Kind::Low, Kind::High]),
];

/// The spellings of a struct with one lying list: how to encode it from the two
/// answers, and how to read the id and the list back from accepted bytes.
type Read = fn(&[u8]) -> (u8, std::vec::Vec<Kind>);
type Encode = fn(&[KindULE], &[KindULE]) -> [Option<std::vec::Vec<u8>>; 2];
const SPELLINGS: [(&str, Encode, Read); 4] = [
    (
        "named Vec",
        |first, later| {
            encode_both::<_, named::OneULE>(|| named::One {
                id: 7,
                kinds: lying::Vec::new(first, later),
            })
        },
        |bytes| {
            let ule = named::OneULE::parse_bytes(bytes).unwrap();
            (ule.id, kinds_of(&ule.kinds))
        },
    ),
    (
        "alias",
        |first, later| {
            encode_both::<_, aliased::OneULE>(|| aliased::One {
                id: 7,
                kinds: lying::Vec::new(first, later),
            })
        },
        |bytes| {
            let ule = aliased::OneULE::parse_bytes(bytes).unwrap();
            (ule.id, kinds_of(&ule.kinds))
        },
    ),
    (
        "use as",
        |first, later| {
            encode_both::<_, renamed::OneULE>(|| renamed::One(7, lying::Vec::new(first, later)))
        },
        |bytes| {
            let ule = renamed::OneULE::parse_bytes(bytes).unwrap();
            (ule.0, kinds_of(&ule.1))
        },
    ),
    (
        "two derefs",
        |first, later| {
            encode_both::<_, layered::OneULE>(|| layered::One {
                id: 7,
                kinds: lying::Layered(lying::Vec::new(first, later)),
            })
        },
        |bytes| {
            let ule = layered::OneULE::parse_bytes(bytes).unwrap();
            (ule.id, kinds_of(&ule.kinds))
        },
    ),
];

/// An encoding is made of one reading of the list, the one taken when the bytes are
/// written; when that reading is not as long as the one the buffer was sized by,
/// encoding panics.
#[test]
fn a_list_that_changes_is_encoded_from_one_reading_or_not_at_all() {
    for (first, later) in ANSWERS {
        let expected = (first.len() == later.len()).then(|| (7, later.to_vec()));
        for (spelling, encode, read) in SPELLINGS {
            let encoded = encode(&ules(first), &ules(later));
            for (builder, encoded) in ["box", "list"].into_iter().zip(encoded) {
                assert_eq!(
                    encoded.map(|bytes| read(&bytes)),
                    expected,
                    "{spelling}, {builder}, {first:?} then {later:?}"
                );
            }
        }
    }
}

/// Two lying fields behind one index: the kept bytes hold the readings taken for the
/// write, also when the fields' lengths change but not their sum.
#[test]
fn several_fields_that_change_are_encoded_from_one_reading_or_not_at_all() {
    type Case = (
        &'static [Kind],
        &'static [Kind],
        &'static str,
        &'static str,
        bool,
    );
    let cases: [Case; 5] = [
        (&[Kind::Low, Kind::High], &[Kind::High], "ab", "ab", false),
        (&[Kind::Low], &[Kind::Low], "ab", "abc", false),
        (
            &[Kind::Low, Kind::High, Kind::Low],
            &[Kind::High],
            "a",
            "abc",
            true,
        ),
        (&[Kind::Low], &[Kind::High], "ab", "xy", true),
        (&[Kind::Low], &[Kind::Low], "ab", "ab", true),
    ];
    for (first, later, name_first, name_later, kept) in cases {
        let encoded = encode_both::<_, named::TwoULE>(|| named::Two {
            kinds: lying::Vec::new(&ules(first), &ules(later)),
            name: lying::String::new(name_first, name_later),
        });
        let expected = kept.then(|| (later.to_vec(), name_later.to_owned()));
        for (builder, encoded) in ["box", "list"].into_iter().zip(encoded) {
            let read = encoded.map(|bytes| {
                let ule = named::TwoULE::parse_bytes(&bytes).unwrap();
                (kinds_of(ule.kinds()), ule.name().to_owned())
            });
            assert_eq!(
                read, expected,
                "{builder}, {first:?} then {later:?}, {name_first:?} then {name_later:?}"
            );
        }
    }
}

/// Each encoder method reads each field once: one reading for the length, one for the
/// bytes.
#[test]
fn each_method_reads_each_field_once() {
    let kinds = ules(&[Kind::Low, Kind::High]);
    let one = named::One {
        id: 1,
        kinds: lying::Vec::new(&kinds, &kinds),
    };
    let _: Box<named::OneULE> = kestrow::ule::encode_varule_to_box(&one);
    assert_eq!(one.kinds.calls(), 2);
    let layered = layered::One {
        id: 1,
        kinds: lying::Layered(lying::Vec::new(&kinds, &kinds)),
    };
    let _: Box<layered::OneULE> = kestrow::ule::encode_varule_to_box(&layered);
    assert_eq!(layered.kinds.0.calls(), 2);
    let two = named::Two {
        kinds: lying::Vec::new(&kinds, &kinds),
        name: lying::String::new("ab", "ab"),
    };
    let _ = VarKestRow::<named::TwoULE>::from_elements(&[&two]);
    assert_eq!((two.kinds.calls(), two.name.calls()), (2, 2));
}
