//! Soundness of the multi-field companions on arbitrary bytes: whatever `parse_bytes`
//! accepts must read back through every getter without a panic and encode back to the
//! very same bytes. Inputs are every short byte string, strings over a small alphabet
//! of bytes that make plausible indexes, and pseudo-random mutations of valid encodings.
//!
//! The modules holding the generated types import only the field types the user writes.

mod types {
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Record<'a> {
        pub id: u16,
        pub name: Cow<'a, str>,
        pub nums: KestRow<'a, u32>,
        pub tags: VarKestRow<'a, str>,
    }

    #[kestrow_derive::make_varule(WideRecordULE)]
    #[kestrow::format(kestrow::vecs::Index32)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct WideRecord<'a> {
        pub id: u16,
        pub name: Cow<'a, str>,
        pub nums: KestRow<'a, u32>,
        pub tags: VarKestRow<'a, str>,
    }

    #[kestrow_derive::make_varule(PairULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Pair<'a> {
        pub text: Cow<'a, str>,
        pub raw: &'a [u8],
    }

    #[kestrow_derive::make_varule(TrioULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Trio<'a>(
        pub char,
        pub &'a str,
        pub KestRow<'a, u16>,
        pub VarKestRow<'a, [u8]>,
    );
}

use kestrow::ule::{AsULE, VarULE};
use std::borrow::Cow;
use types::*;

fn encode<S, T>(value: &S) -> Vec<u8>
where
    S: kestrow::ule::EncodeAsVarULE<T>,
    T: VarULE + ?Sized,
{
    let boxed: Box<T> = kestrow::ule::encode_varule_to_box(value);
    boxed.as_bytes().to_vec()
}

/// Asserts that `inner` lies within `outer`.
fn assert_within(outer: &[u8], inner: &[u8]) {
    let range = outer.as_ptr_range();
    let inner_range = inner.as_ptr_range();
    assert!(range.start <= inner_range.start && inner_range.end <= range.end);
}

macro_rules! record_check {
    ($check:ident, $name:ident, $ule:ident) => {
        /// Reads everything out of accepted bytes; false when they are rejected.
        fn $check(bytes: &[u8]) -> bool {
            let Ok(ule) = <$ule as VarULE>::parse_bytes(bytes) else {
                return false;
            };
            let _ = <u16 as AsULE>::from_unaligned(ule.id);
            assert!(core::str::from_utf8(ule.name().as_bytes()).is_ok());
            assert_within(bytes, ule.name().as_bytes());
            let _: u64 = ule.nums().iter().map(u64::from).sum();
            assert_within(bytes, ule.nums().as_bytes());
            assert_eq!(ule.tags().iter().count(), ule.tags().len());
            for tag in ule.tags().iter() {
                assert!(core::str::from_utf8(tag.as_bytes()).is_ok());
                assert_within(bytes, tag.as_bytes());
            }
            let back = $name::from(ule);
            assert_eq!(encode::<_, $ule>(&back), bytes);
            assert!(*ule == *ule);
            let _ = format!("{:?}", back);
            true
        }
    };
}

record_check!(check_record, Record, RecordULE);
record_check!(check_wide_record, WideRecord, WideRecordULE);

fn check_pair(bytes: &[u8]) -> bool {
    let Ok(ule) = PairULE::parse_bytes(bytes) else {
        return false;
    };
    assert!(core::str::from_utf8(ule.text().as_bytes()).is_ok());
    assert_within(bytes, ule.text().as_bytes());
    assert_within(bytes, ule.raw());
    let back = Pair::from(ule);
    assert_eq!(encode::<_, PairULE>(&back), bytes);
    true
}

fn check_trio(bytes: &[u8]) -> bool {
    let Ok(ule) = TrioULE::parse_bytes(bytes) else {
        return false;
    };
    assert!(char::from_u32(u32::from(<char as AsULE>::from_unaligned(ule.0))).is_some());
    assert!(core::str::from_utf8(ule.field_1().as_bytes()).is_ok());
    let _: u32 = ule.field_2().iter().map(u32::from).sum();
    for element in ule.field_3().iter() {
        assert_within(bytes, element);
    }
    let back = Trio::from(ule);
    assert_eq!(encode::<_, TrioULE>(&back), bytes);
    true
}

type Check = fn(&[u8]) -> bool;
const CHECKS: [(&str, Check); 4] = [
    ("Record", check_record),
    ("WideRecord", check_wide_record),
    ("Pair", check_pair),
    ("Trio", check_trio),
];

/// Valid encodings to start mutating from, per check.
fn seeds() -> Vec<Vec<Vec<u8>>> {
    let nums = kestrow::KestRow::alloc_from_slice(&[1u32, 0x8000_0000]);
    let tags = kestrow::VarKestRow::from_elements(&["t", "", "ü"]);
    let record = Record {
        id: 9,
        name: Cow::Borrowed("ab"),
        nums: nums.clone(),
        tags: tags.clone(),
    };
    let wide = WideRecord {
        id: 9,
        name: Cow::Borrowed("ab"),
        nums,
        tags,
    };
    let empty = Record {
        id: 0,
        name: Cow::Borrowed(""),
        nums: kestrow::KestRow::new(),
        tags: kestrow::VarKestRow::new(),
    };
    let pair = Pair {
        text: Cow::Borrowed("xyz"),
        raw: &[0, 1, 2],
    };
    let raws: [&[u8]; 2] = [&[1, 2], &[]];
    let trio = Trio(
        'q',
        "é",
        kestrow::KestRow::alloc_from_slice(&[5u16]),
        kestrow::VarKestRow::from_elements(&raws),
    );
    vec![
        vec![
            encode::<_, RecordULE>(&record),
            encode::<_, RecordULE>(&empty),
        ],
        vec![encode::<_, WideRecordULE>(&wide)],
        vec![encode::<_, PairULE>(&pair)],
        vec![encode::<_, TrioULE>(&trio)],
    ]
}

#[test]
fn seeds_are_accepted() {
    for ((what, check), seeds) in CHECKS.iter().zip(seeds()) {
        for seed in seeds {
            assert!(check(&seed), "{what}");
        }
    }
}

#[test]
fn every_byte_string_up_to_two_bytes() {
    for (_, check) in CHECKS {
        check(&[]);
        for a in 0..=255u8 {
            check(&[a]);
            for b in 0..=255u8 {
                check(&[a, b]);
            }
        }
    }
}

#[test]
fn every_string_over_a_small_alphabet() {
    // Small numbers make index entries that fit; 0x61 is ASCII, 0xC3 starts a
    // two-byte character and 0xFF is never UTF-8.
    const SIX: &[u8] = &[0, 1, 2, 0x61, 0xC3, 0xFF];
    // The wide index needs ten bytes before any field data.
    const THREE: &[u8] = &[0, 1, 0x61];
    let plans: [(usize, &[u8]); 4] = [(7, SIX), (11, THREE), (7, SIX), (7, SIX)];
    for ((what, check), (max_len, alphabet)) in CHECKS.iter().zip(plans) {
        let mut accepted = 0;
        let base = alphabet.len() as u64;
        for len in 0..=max_len as u32 {
            for n in 0..base.pow(len) {
                let mut n = n;
                let bytes: Vec<u8> = (0..len)
                    .map(|_| {
                        let b = alphabet[(n % base) as usize];
                        n /= base;
                        b
                    })
                    .collect();
                accepted += check(&bytes) as usize;
            }
        }
        assert!(accepted > 0, "{what}: nothing accepted");
    }
}

struct XorShift(u64);

impl XorShift {
    fn next(&mut self) -> u64 {
        let mut x = self.0;
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        self.0 = x;
        x
    }

    fn below(&mut self, n: usize) -> usize {
        (self.next() % n as u64) as usize
    }

    /// Mostly small bytes, which make plausible counts and starts.
    fn byte(&mut self) -> u8 {
        match self.below(3) {
            0 => self.below(8) as u8,
            _ => self.next() as u8,
        }
    }
}

#[test]
fn pseudo_random_mutations_of_valid_encodings() {
    let mut rng = XorShift(0x9E37_79B9_7F4A_7C15);
    for ((what, check), seeds) in CHECKS.iter().zip(seeds()) {
        let (mut accepted, mut rejected) = (0, 0);
        for _ in 0..40_000 {
            let mut bytes = seeds[rng.below(seeds.len())].clone();
            for _ in 0..1 + rng.below(3) {
                match rng.below(5) {
                    0 | 1 if !bytes.is_empty() => {
                        let at = rng.below(bytes.len());
                        bytes[at] = rng.byte();
                    }
                    2 if !bytes.is_empty() => {
                        let len = rng.below(bytes.len());
                        bytes.truncate(len);
                    }
                    3 => bytes.push(rng.byte()),
                    _ if !bytes.is_empty() => {
                        let at = rng.below(bytes.len());
                        bytes.remove(at);
                    }
                    _ => {}
                }
            }
            match check(&bytes) {
                true => accepted += 1,
                false => rejected += 1,
            }
        }
        // Both outcomes must be exercised for the test to mean anything.
        assert!(
            accepted > 100 && rejected > 100,
            "{what}: {accepted} / {rejected}"
        );
    }
}

#[test]
fn pseudo_random_byte_strings() {
    let mut rng = XorShift(0x0123_4567_89AB_CDEF);
    for (_, check) in CHECKS {
        for _ in 0..40_000 {
            let len = rng.below(40);
            let bytes: Vec<u8> = (0..len).map(|_| rng.byte()).collect();
            check(&bytes);
        }
    }
}
