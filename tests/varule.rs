//! `#[derive(VarULE)]` on packed structs with an unsized tail: real bytes are
//! validated, read in place field by field, rejected when bad, and every byte
//! string the validator accepts is checked to read back safely.

/// An eight-byte prefix of fields that reject some patterns, then text.
#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
pub struct Labelled {
    pub flag: bool,
    pub letter: kestrow::ule::CharULE,
    pub id: kestrow::ule::U32ULE,
    pub text: str,
}

pub const LABELLED_PREFIX: usize = 8;

/// A one-byte prefix, then unaligned `u16`s.
#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
pub struct Numbers(pub u8, pub [kestrow::ule::U16ULE]);

/// Only the tail.
#[derive(kestrow_derive::VarULE)]
#[repr(transparent)]
pub struct Text(pub str);

pub fn labelled_bytes(flag: bool, letter: char, id: u32, text: &str) -> Vec<u8> {
    let mut out = vec![flag as u8];
    out.extend_from_slice(&(letter as u32).to_le_bytes()[..3]);
    out.extend_from_slice(&id.to_le_bytes());
    out.extend_from_slice(text.as_bytes());
    out
}

pub fn numbers_bytes(first: u8, rest: &[u16]) -> Vec<u8> {
    let mut out = vec![first];
    for n in rest {
        out.extend_from_slice(&n.to_le_bytes());
    }
    out
}

pub fn labelled_fields(v: &Labelled) -> (bool, char, u32, &str) {
    (v.flag, v.letter.get(), v.id.get(), &v.text)
}

pub fn numbers_fields(v: &Numbers) -> (u8, Vec<u16>) {
    (v.0, v.1.iter().map(|n| n.get()).collect())
}

// Reading and rejecting.

fn parse_labelled(bytes: &[u8]) -> Result<&Labelled, kestrow::ule::UleError> {
    <Labelled as kestrow::ule::VarULE>::parse_bytes(bytes)
}

fn parse_numbers(bytes: &[u8]) -> Result<&Numbers, kestrow::ule::UleError> {
    <Numbers as kestrow::ule::VarULE>::parse_bytes(bytes)
}

#[test]
fn valid_bytes_read_back_field_by_field() {
    let cases = [
        (true, 'x', 7, "hello"),
        (false, '\u{10FFFF}', u32::MAX, ""),
        (true, 'é', 0x0102_0304, "snow ☃ man"),
    ];
    for (flag, letter, id, text) in cases {
        let bytes = labelled_bytes(flag, letter, id, text);
        let value = parse_labelled(&bytes).unwrap();
        assert_eq!(labelled_fields(value), (flag, letter, id, text));
        assert_eq!(value.text.len(), bytes.len() - LABELLED_PREFIX);
        assert_eq!(core::mem::size_of_val(value), bytes.len());
    }

    for rest in [&[][..], &[1], &[0xFFFF, 0, 0x1234]] {
        let bytes = numbers_bytes(9, rest);
        let value = parse_numbers(&bytes).unwrap();
        assert_eq!(numbers_fields(value), (9, rest.to_vec()));
        assert_eq!(value.1.len(), rest.len());
        assert_eq!(core::mem::size_of_val(value), bytes.len());
    }

    let text = <Text as kestrow::ule::VarULE>::parse_bytes("ab☃".as_bytes()).unwrap();
    assert_eq!(&text.0, "ab☃");
    let empty = <Text as kestrow::ule::VarULE>::parse_bytes(&[]).unwrap();
    assert_eq!(&empty.0, "");
}

#[test]
fn as_bytes_is_the_input_and_to_boxed_copies() {
    let bytes = labelled_bytes(true, 'q', 42, "tail");
    let value = parse_labelled(&bytes).unwrap();
    let again = kestrow::ule::VarULE::as_bytes(value);
    assert_eq!(again, &bytes[..]);
    assert_eq!(again.as_ptr(), bytes.as_ptr());

    let boxed = kestrow::ule::VarULE::to_boxed(value);
    assert_eq!(kestrow::ule::VarULE::as_bytes(&*boxed), &bytes[..]);
    assert_ne!(
        kestrow::ule::VarULE::as_bytes(&*boxed).as_ptr(),
        bytes.as_ptr()
    );
    drop(bytes);
    assert_eq!(labelled_fields(&boxed), (true, 'q', 42, "tail"));

    let bytes = numbers_bytes(3, &[10, 20]);
    let boxed = kestrow::ule::VarULE::to_boxed(parse_numbers(&bytes).unwrap());
    assert_eq!(kestrow::ule::VarULE::as_bytes(&*boxed), &bytes[..]);
    assert_eq!(numbers_fields(&boxed), (3, vec![10, 20]));
}

#[test]
fn bad_bytes_are_rejected() {
    let good = labelled_bytes(true, 'x', 7, "hi");
    let with = |at: usize, patch: &[u8]| {
        let mut b = good.clone();
        b[at..at + patch.len()].copy_from_slice(patch);
        b
    };
    let labelled = kestrow::ule::UleError::parse::<Labelled>();
    let cases: Vec<(&str, Vec<u8>, kestrow::ule::UleError)> = vec![
        ("empty", vec![], labelled),
        (
            "shorter than the prefix",
            good[..LABELLED_PREFIX - 1].to_vec(),
            labelled,
        ),
        (
            "bad bool",
            with(0, &[2]),
            kestrow::ule::UleError::parse::<bool>(),
        ),
        (
            "surrogate char",
            with(1, &[0x00, 0xD8, 0x00]),
            kestrow::ule::UleError::parse::<kestrow::ule::CharULE>(),
        ),
        (
            "bad UTF-8 tail",
            with(8, &[0xFF]),
            kestrow::ule::UleError::parse::<str>(),
        ),
        (
            "cut UTF-8 tail",
            labelled_bytes(true, 'x', 7, "☃")[..10].to_vec(),
            kestrow::ule::UleError::parse::<str>(),
        ),
    ];
    for (what, bytes, expected) in cases {
        assert_eq!(parse_labelled(&bytes).err(), Some(expected), "{what}");
    }

    let numbers = kestrow::ule::UleError::parse::<Numbers>();
    assert_eq!(parse_numbers(&[]).err(), Some(numbers));
    // An odd tail cannot hold whole `u16`s.
    for len in [2, 4, 6] {
        let bytes = numbers_bytes(1, &[5, 6, 7]);
        assert_eq!(
            parse_numbers(&bytes[..len]).err(),
            Some(kestrow::ule::UleError::length::<kestrow::ule::U16ULE>(
                len - 1
            )),
            "length {len}"
        );
    }
}

// Soundness: whatever is accepted reads back safely.

/// Whatever the validator accepts must read back without panicking,
/// cover exactly the input and copy out to the same bytes.
fn check_labelled(bytes: &[u8]) {
    if let Ok(value) = <Labelled as kestrow::ule::VarULE>::parse_bytes(bytes) {
        let (flag, letter, id, text) = labelled_fields(value);
        assert_eq!(bytes[0], flag as u8);
        assert_eq!(&bytes[1..4], &(letter as u32).to_le_bytes()[..3]);
        assert_eq!(&bytes[4..8], &id.to_le_bytes());
        assert_eq!(text.as_bytes(), &bytes[LABELLED_PREFIX..]);
        assert_round_trip(value, bytes);
    }
}

fn check_numbers(bytes: &[u8]) {
    if let Ok(value) = <Numbers as kestrow::ule::VarULE>::parse_bytes(bytes) {
        let (first, rest) = numbers_fields(value);
        assert_eq!(numbers_bytes(first, &rest), bytes);
        assert_round_trip(value, bytes);
    }
}

fn check_text(bytes: &[u8]) {
    let accepted = <Text as kestrow::ule::VarULE>::parse_bytes(bytes);
    assert_eq!(accepted.is_ok(), core::str::from_utf8(bytes).is_ok());
    if let Ok(value) = accepted {
        assert_eq!(value.0.as_bytes(), bytes);
        assert_round_trip(value, bytes);
    }
}

fn assert_round_trip<T: kestrow::ule::VarULE + ?Sized>(value: &T, bytes: &[u8]) {
    assert_eq!(core::mem::size_of_val(value), bytes.len());
    let again = value.as_bytes();
    assert_eq!(again, bytes);
    assert_eq!(again.as_ptr(), bytes.as_ptr());
    assert_eq!(value.to_boxed().as_bytes(), bytes);
}

fn check_all(bytes: &[u8]) {
    check_labelled(bytes);
    check_numbers(bytes);
    check_text(bytes);
}

#[test]
fn every_short_byte_string() {
    check_all(&[]);
    for a in 0..=255u8 {
        check_all(&[a]);
        for b in 0..=255u8 {
            check_all(&[a, b]);
        }
    }
    // Length 3 for the short-prefix shapes; `Labelled` rejects all of them
    // at its prefix, which the random inputs below get past.
    for n in 0..(1u32 << 24) {
        let [a, b, c, _] = n.to_le_bytes();
        check_numbers(&[a, b, c]);
        check_text(&[a, b, c]);
    }
}

/// xorshift64: reproducible, and enough to scatter bytes.
struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        self.0 ^= self.0 << 13;
        self.0 ^= self.0 >> 7;
        self.0 ^= self.0 << 17;
        self.0
    }

    fn below(&mut self, n: u64) -> usize {
        (self.next() % n) as usize
    }
}

#[test]
fn many_pseudo_random_byte_strings() {
    let mut rng = Rng(0x9E37_79B9_7F4A_7C15);
    let mut accepted = [0usize; 2];
    for _ in 0..300_000 {
        let len = rng.below(24);
        // Mostly small bytes, so that `bool`, `char` and ASCII text come out
        // valid often enough for the accepting paths to run.
        let bytes: Vec<u8> = (0..len)
            .map(|_| match rng.below(4) {
                0 => rng.next() as u8,
                1 => rng.below(2) as u8,
                _ => b'a' + rng.below(26) as u8,
            })
            .collect();
        check_all(&bytes);
        // Give `Labelled` a valid prefix half of the time.
        let mut prefixed = labelled_bytes(rng.below(2) == 1, 'k', rng.next() as u32, "");
        prefixed.extend_from_slice(&bytes);
        check_labelled(&prefixed);
        accepted[0] += <Labelled as kestrow::ule::VarULE>::parse_bytes(&prefixed).is_ok() as usize;
        accepted[1] += <Numbers as kestrow::ule::VarULE>::parse_bytes(&bytes).is_ok() as usize;
    }
    // The accepting paths ran, not only the rejecting ones.
    assert!(accepted.iter().all(|&n| n > 1000), "{accepted:?}");
}
