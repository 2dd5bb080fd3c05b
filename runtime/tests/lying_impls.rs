//! The runtime's own encoders hold their promise for any safe code around them: a safe
//! trait of the user's that answers differently each time it is asked gives a panic or
//! a valid value, never bytes that fail validation; and a length computed from a count
//! is an error or a panic, never a wrapped number.

use kestrow::ule::{
    encode_varule_to_box, try_encode_varule_to_box, AsULE, EncodeAsVarULE, VarULE, U64ULE,
};
use kestrow::{KestSlice, VarKestRow, VarKestSlice};
use std::borrow::{Borrow, Cow};
use std::cell::Cell;
use std::panic::{catch_unwind, AssertUnwindSafe};

mod types {
    /// No variant is 0, so zeroed bytes are no level.
    #[kestrow_derive::make_ule(LevelULE)]
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum Level {
        Low = 1,
        High = 2,
    }

    #[derive(kestrow_derive::VarULE)]
    #[repr(C, packed)]
    pub struct Tagged {
        pub level: LevelULE,
        pub text: str,
    }
}

use types::{Level, Tagged};

fn tagged(level: Level, text: &str) -> Box<Tagged> {
    let mut bytes = vec![level as u8];
    bytes.extend_from_slice(text.as_bytes());
    Tagged::parse_bytes(&bytes).unwrap().to_boxed()
}

fn fields(value: &Tagged) -> (Level, String) {
    (Level::from_unaligned(value.level), value.text.to_string())
}

/// The owned form of a `Tagged` whose `Borrow` answers `first` the first time and
/// `later` every time after: safe code, and a `Cow` of it derefs through it.
pub struct Fickle {
    first: Box<Tagged>,
    later: Box<Tagged>,
    asked: Cell<usize>,
}

impl Borrow<Tagged> for Fickle {
    fn borrow(&self) -> &Tagged {
        let asked = self.asked.replace(self.asked.get() + 1);
        match asked {
            0 => &self.first,
            _ => &self.later,
        }
    }
}

impl ToOwned for Tagged {
    type Owned = Fickle;
    fn to_owned(&self) -> Fickle {
        Fickle {
            first: self.to_boxed(),
            later: self.to_boxed(),
            asked: Cell::new(0),
        }
    }
}

/// A list of one element whose `Borrow` answers `first`, then `later`.
fn fickle_list(first: &Tagged, later: &Tagged) -> Vec<Cow<'static, Tagged>> {
    vec![Cow::Owned(Fickle {
        first: first.to_boxed(),
        later: later.to_boxed(),
        asked: Cell::new(0),
    })]
}

/// The builders that take a list of `Cow` elements, each returning the list's bytes.
type Builder = fn(Vec<Cow<'static, Tagged>>) -> Vec<u8>;

const BUILDERS: [(&str, Builder); 4] = [
    ("VarKestRow::from_elements", |e| {
        VarKestRow::<Tagged>::from_elements(&e).as_bytes().to_vec()
    }),
    ("VarKestRow::try_from_elements", |e| {
        VarKestRow::<Tagged>::try_from_elements(&e)
            .unwrap()
            .as_bytes()
            .to_vec()
    }),
    ("encode_varule_to_box", |e| {
        let list: Box<VarKestSlice<Tagged>> = encode_varule_to_box(&e);
        list.as_bytes().to_vec()
    }),
    ("a list of lists", |e| {
        VarKestRow::<VarKestSlice<Tagged>>::from_elements(&[e])
            .get(0)
            .unwrap()
            .as_bytes()
            .to_vec()
    }),
];

/// What a build ended in: the panic's message, or the list's bytes.
fn build(builder: Builder, elements: Vec<Cow<'static, Tagged>>) -> Result<Vec<u8>, String> {
    catch_unwind(AssertUnwindSafe(|| builder(elements))).map_err(|payload| {
        match (
            payload.downcast_ref::<String>(),
            payload.downcast_ref::<&str>(),
        ) {
            (Some(message), _) => message.clone(),
            (_, Some(message)) => message.to_string(),
            _ => String::from("a panic without a message"),
        }
    })
}

/// A `Borrow` that changes the length of its answer makes every builder panic, naming
/// the change, in release builds as in debug ones (the bytes would otherwise keep zeros
/// where the shorter answer ends: no level, invalid text). One that keeps the length
/// gives a valid list of one of its answers.
#[test]
fn a_borrow_that_changes_its_answer_never_yields_invalid_bytes() {
    let long = tagged(Level::High, "a longer name");
    let short = tagged(Level::Low, "short");
    let same_length = tagged(Level::Low, "A LONGER NAME");
    let answers = [
        (&long, &short, false),
        (&short, &long, false),
        (&long, &same_length, true),
    ];
    for (name, builder) in BUILDERS {
        for (first, later, keeps_length) in answers {
            let case = format!("{name}, {:?} then {:?}", fields(first), fields(later));
            match build(builder, fickle_list(first, later)) {
                Ok(bytes) => {
                    assert!(keeps_length, "{case}: built {bytes:?}");
                    let list = VarKestSlice::<Tagged>::parse_bytes(&bytes)
                        .unwrap_or_else(|e| panic!("{case}: built invalid bytes {bytes:?}: {e}"));
                    assert_eq!(list.len(), 1, "{case}");
                    let got = fields(list.get(0).unwrap());
                    assert!(
                        got == fields(first) || got == fields(later),
                        "{case}: {got:?}"
                    );
                }
                Err(message) => {
                    assert!(!keeps_length, "{case}: panicked: {message}");
                    assert!(
                        message.contains("changed between encode_var_ule_len and"),
                        "{case}: {message}"
                    );
                }
            }
        }
    }
}

/// In a list of lists, an inner element that shrinks between the two questions (14
/// bytes, then 6), next to an honest one, makes the build panic with the two lengths
/// of the list that holds it (its four-byte index and the element: 18, then 10), in
/// release builds as in debug ones.
#[test]
fn a_lying_element_of_an_inner_list_is_reported_with_both_lengths() {
    let honest: Vec<Cow<'static, Tagged>> = vec![Cow::Owned(tagged(Level::Low, "kept").to_owned())];
    let long = tagged(Level::High, "thirteen char");
    let short = tagged(Level::Low, "short");
    assert_eq!((long.as_bytes().len(), short.as_bytes().len()), (14, 6));
    let lists = vec![honest, fickle_list(&long, &short)];
    let outcome = catch_unwind(AssertUnwindSafe(|| {
        VarKestRow::<VarKestSlice<Tagged>>::from_elements(&lists)
            .as_bytes()
            .to_vec()
    }));
    let payload = outcome.expect_err("a list built from a lying element");
    let message = payload
        .downcast_ref::<String>()
        .cloned()
        .unwrap_or_default();
    assert!(
        message.contains("an encoding of 10 bytes for the 18 announced; the value changed between"),
        "{message}"
    );
}

/// An encoder of two slices that answers `["ab", "c"]`, then `["a", "b"]`: one byte
/// short of the length it announced, which the write refuses, naming the change.
#[test]
fn an_encoder_whose_slices_change_between_the_questions_panics() {
    struct Changing(Cell<usize>);
    impl Changing {
        fn answer(&self) -> [&'static str; 2] {
            match self.0.replace(self.0.get() + 1) {
                0 => ["ab", "c"],
                _ => ["a", "b"],
            }
        }
    }
    // SAFETY: each answer is valid UTF-8; that they differ is what the encoders check.
    unsafe impl EncodeAsVarULE<str> for Changing {
        fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
            let [a, b] = self.answer();
            cb(&[a.as_bytes(), b.as_bytes()])
        }
    }
    let outcome = catch_unwind(AssertUnwindSafe(|| {
        drop(encode_varule_to_box::<_, str>(&Changing(Cell::new(0))))
    }));
    let payload = outcome.expect_err("an encoding of a changed value");
    let message = payload
        .downcast_ref::<String>()
        .cloned()
        .unwrap_or_default();
    assert!(
        message.contains("an encoding of 2 bytes for the 3 announced; the value changed between"),
        "{message}"
    );
}

/// A value stored in eight bytes that takes none itself, so that a slice of 2^61 + 1
/// of them costs no memory while its encoding would take 2^64 + 8 bytes.
#[derive(Copy, Clone, Debug, PartialEq)]
struct Weightless;

impl AsULE for Weightless {
    type ULE = U64ULE;
    fn to_unaligned(self) -> U64ULE {
        0u64.to_unaligned()
    }
    fn from_unaligned(_: U64ULE) -> Self {
        Weightless
    }
}

/// `count` zero-sized values, in no memory.
fn weightless<T: Copy>(count: usize) -> &'static [T] {
    assert_eq!(std::mem::size_of::<T>(), 0);
    // SAFETY: a slice of a zero-sized type covers no memory, so any length is valid at a
    // dangling, aligned address, and every value of the type is the same.
    unsafe { std::slice::from_raw_parts(std::ptr::NonNull::<T>::dangling().as_ptr(), count) }
}

/// 2^61 + 1 values of eight bytes each have no encoding: the length of one is past
/// what a buffer holds, the fallible encoders say so, the panicking ones panic, and a
/// writer given the wrapped length refuses it instead of writing one value.
#[test]
fn lengths_from_counts_do_not_wrap() {
    // 2^61 + 1 on 64-bit targets: eight bytes each wrap to eight bytes in all.
    let many = weightless::<Weightless>(usize::MAX / 8 + 2);
    let len = EncodeAsVarULE::<KestSlice<Weightless>>::encode_var_ule_len(many);
    assert!(len > isize::MAX as usize, "length {len}");
    let error = try_encode_varule_to_box::<_, KestSlice<Weightless>>(many).unwrap_err();
    assert!(
        !error.is_fields(),
        "a list's length, not a struct's fields: {error}"
    );
    let row = VarKestRow::<KestSlice<Weightless>>::try_from_elements(&[many.to_vec()]);
    assert!(row.is_err());

    let panics = [
        (
            "encode_varule_to_box",
            Box::new(|| drop(encode_varule_to_box::<_, KestSlice<Weightless>>(many)))
                as Box<dyn Fn()>,
        ),
        (
            "encode_var_ule_write of a slice into the wrapped length",
            Box::new(|| {
                let mut wrapped = [0u8; 8];
                EncodeAsVarULE::<KestSlice<Weightless>>::encode_var_ule_write(many, &mut wrapped)
            }),
        ),
    ];
    for (name, f) in panics {
        assert!(
            catch_unwind(AssertUnwindSafe(f)).is_err(),
            "{name} did not panic"
        );
    }
}
