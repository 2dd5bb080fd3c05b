//! Record shapes whose generated validators are compared with a reference built field by
//! field from the runtime's own validators: the generated code checks blocks of records
//! without an exit between them, skips the checks of fields that need none and checks
//! enum slices a block at a time, and it must give the same verdict and the same error
//! as checking every field of every record in order.
//!
//! Shared by the test `validators` (a fixed number of inputs) and the fuzz target
//! `validators` (millions).

// The enums' values are read from bytes only.
#![allow(dead_code)]

use kestrow::ule::{UleError, VarULE, ULE};

#[kestrow_derive::make_ule(LevelULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Level {
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warn = 3,
    Error = 4,
}

/// A variant compiled out leaves a hole: matched byte by byte.
#[kestrow_derive::make_ule(GappedULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
#[repr(u8)]
pub enum Gapped {
    Low = 6,
    #[cfg(any())]
    Mid = 7,
    High = 8,
}

/// The 9-byte record of the runtime benchmark.
#[kestrow_derive::make_ule(NineULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Nine {
    pub id: u32,
    pub flag: bool,
    pub letter: char,
    pub level: Level,
}

#[kestrow_derive::make_ule(ThirteenULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Thirteen {
    pub id: u32,
    pub flag: bool,
    pub letter: char,
    pub level: Level,
    pub count: u32,
}

#[kestrow_derive::make_ule(FlagsULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Flags(bool, bool, bool, bool, bool, bool, bool, bool);

/// Integers only: the length check alone.
#[kestrow_derive::make_ule(IntsULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
pub struct Ints {
    pub a: u64,
    pub b: u32,
    pub c: i32,
    pub d: u16,
    pub e: i16,
    pub f: u8,
    pub g: i8,
    pub h: u16,
}

#[derive(kestrow_derive::ULE, Copy, Clone)]
#[repr(C, packed)]
pub struct Mixed {
    pub gapped: GappedULE,
    pub letter: kestrow::ule::CharULE,
    pub byte: u8,
    pub nine: NineULE,
}

/// More fields than one tuple of the runtime's field lists holds: the checks go on
/// across three of them.
#[derive(kestrow_derive::ULE, Copy, Clone)]
#[repr(C, packed)]
pub struct Wide(
    pub bool,
    pub u8,
    pub kestrow::ule::CharULE,
    pub LevelULE,
    pub bool,
    pub kestrow::ule::U16ULE,
    pub bool,
    pub u8,
    pub kestrow::ule::CharULE,
    pub LevelULE,
    pub bool,
    pub kestrow::ule::U16ULE,
    pub bool,
    pub u8,
    pub kestrow::ule::CharULE,
    pub LevelULE,
    pub bool,
    pub kestrow::ule::U16ULE,
    pub bool,
    pub u8,
    pub kestrow::ule::CharULE,
    pub LevelULE,
    pub bool,
    pub kestrow::ule::U16ULE,
    pub bool,
    pub u8,
);

/// Thirteen integers: the length check alone, across two tuples.
#[derive(kestrow_derive::ULE, Copy, Clone)]
#[repr(C, packed)]
pub struct WideInts(
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    u8,
    kestrow::ule::U16ULE,
);

#[derive(kestrow_derive::VarULE)]
#[repr(C, packed)]
pub struct Prefixed {
    pub id: kestrow::ule::U32ULE,
    pub flag: bool,
    pub letter: kestrow::ule::CharULE,
    pub levels: [LevelULE],
}

/// A field of a record: what it holds, for the reference check and for writing valid
/// values.
#[derive(Copy, Clone)]
enum Field {
    Int(usize),
    Bool,
    Char,
    Level,
    Gapped,
    Nine,
}

use Field::*;

impl Field {
    fn size(self) -> usize {
        match self {
            Int(size) => size,
            Bool | Level | Gapped => 1,
            Char => 3,
            Nine => 9,
        }
    }

    /// The runtime's own validator of the field's type.
    fn check(self, bytes: &[u8]) -> Result<(), UleError> {
        match self {
            Int(1) => u8::validate_bytes(bytes),
            Int(2) => kestrow::ule::U16ULE::validate_bytes(bytes),
            Int(4) => kestrow::ule::U32ULE::validate_bytes(bytes),
            Int(_) => kestrow::ule::U64ULE::validate_bytes(bytes),
            Bool => bool::validate_bytes(bytes),
            Char => kestrow::ule::CharULE::validate_bytes(bytes),
            Level => match bytes.iter().all(|b| *b <= 4) {
                true => Ok(()),
                false => Err(UleError::parse::<LevelULE>()),
            },
            Gapped => match bytes.iter().all(|b| *b == 6 || *b == 8) {
                true => Ok(()),
                false => Err(UleError::parse::<GappedULE>()),
            },
            Nine => reference(NINE, bytes, UleError::length::<NineULE>),
        }
    }

    /// Bytes of a valid value, mostly.
    fn write(self, rng: &mut Rng, out: &mut Vec<u8>) {
        match self {
            Int(size) => out.extend((0..size).map(|_| rng.next() as u8)),
            Bool => out.push(rng.below(2) as u8),
            Char => {
                let c = char::from_u32(rng.below(0x11_0000) as u32).unwrap_or('\u{FFFD}');
                out.extend_from_slice(&(c as u32).to_le_bytes()[..3]);
            }
            Level => out.push(rng.below(5) as u8),
            Gapped => out.push([6, 8][rng.below(2) as usize]),
            Nine => NINE.iter().for_each(|f| f.write(rng, out)),
        }
    }
}

const NINE: &[Field] = &[Int(4), Bool, Char, Level];
const THIRTEEN: &[Field] = &[Int(4), Bool, Char, Level, Int(4)];
const FLAGS: &[Field] = &[Bool; 8];
const INTS: &[Field] = &[
    Int(8),
    Int(4),
    Int(4),
    Int(2),
    Int(2),
    Int(1),
    Int(1),
    Int(2),
];
const MIXED: &[Field] = &[Gapped, Char, Int(1), Nine];
const WIDE: &[Field] = &[
    Bool,
    Int(1),
    Char,
    Level,
    Bool,
    Int(2),
    Bool,
    Int(1),
    Char,
    Level,
    Bool,
    Int(2),
    Bool,
    Int(1),
    Char,
    Level,
    Bool,
    Int(2),
    Bool,
    Int(1),
    Char,
    Level,
    Bool,
    Int(2),
    Bool,
    Int(1),
];
const PREFIX: &[Field] = &[Int(4), Bool, Char];

/// Every field of every record, in order, as a validator built field by field does.
fn reference(
    fields: &[Field],
    bytes: &[u8],
    length: fn(usize) -> UleError,
) -> Result<(), UleError> {
    let size: usize = fields.iter().map(|f| f.size()).sum();
    if !bytes.len().is_multiple_of(size) {
        return Err(length(bytes.len()));
    }
    for record in bytes.chunks_exact(size) {
        let mut at = 0;
        for field in fields {
            field.check(&record[at..at + field.size()])?;
            at += field.size();
        }
    }
    Ok(())
}

fn reference_prefixed(bytes: &[u8]) -> Result<(), UleError> {
    let Some(levels) = bytes.get(8..) else {
        return Err(UleError::parse::<Prefixed>());
    };
    reference(PREFIX, &bytes[..8], |_| unreachable!())?;
    <[LevelULE]>::validate_bytes(levels)
}

/// The shapes: the fields of one record (the records are those fields back to back),
/// the generated validator, and the reference.
type Validator = fn(&[u8]) -> Result<(), UleError>;
const SHAPES: &[(&str, &[Field], Validator, Validator)] = &[
    ("nine", NINE, NineULE::validate_bytes, |b| {
        reference(NINE, b, UleError::length::<NineULE>)
    }),
    ("thirteen", THIRTEEN, ThirteenULE::validate_bytes, |b| {
        reference(THIRTEEN, b, UleError::length::<ThirteenULE>)
    }),
    ("flags", FLAGS, FlagsULE::validate_bytes, |b| {
        reference(FLAGS, b, UleError::length::<FlagsULE>)
    }),
    ("ints", INTS, IntsULE::validate_bytes, |b| {
        reference(INTS, b, UleError::length::<IntsULE>)
    }),
    ("mixed", MIXED, Mixed::validate_bytes, |b| {
        reference(MIXED, b, UleError::length::<Mixed>)
    }),
    ("wide", WIDE, Wide::validate_bytes, |b| {
        reference(WIDE, b, UleError::length::<Wide>)
    }),
    ("levels", &[Level], LevelULE::validate_bytes, |b| {
        Level.check(b)
    }),
    ("gapped", &[Gapped], GappedULE::validate_bytes, |b| {
        Gapped.check(b)
    }),
    (
        "prefixed",
        &[Int(4), Bool, Char, Level, Level, Level],
        |b| Prefixed::validate_bytes(b),
        reference_prefixed,
    ),
];

/// A small deterministic generator.
pub struct Rng(pub u64);

impl Rng {
    pub fn next(&mut self) -> u64 {
        // xorshift64*
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D)
    }

    pub fn below(&mut self, n: u64) -> u64 {
        self.next() % n
    }
}

/// Checks one input: `data`'s first byte picks the shape; the rest is either the bytes
/// themselves or, mostly, the seed of up to 80 valid records with a few bytes changed and
/// perhaps a few cut off, so that errors fall anywhere in long inputs.
pub fn check(data: &[u8]) {
    let Some((&which, rest)) = data.split_first() else {
        return;
    };
    let (name, fields, generated, reference) = SHAPES[usize::from(which) % SHAPES.len()];
    let bytes = if which & 0x80 != 0 {
        rest.to_vec()
    } else {
        let mut seed = [0u8; 8];
        for (i, b) in rest.iter().enumerate() {
            seed[i % 8] ^= b.rotate_left(i as u32 / 8);
        }
        let mut rng = Rng(u64::from_le_bytes(seed) | 1);
        let mut bytes = Vec::new();
        for _ in 0..rng.below(81) {
            fields.iter().for_each(|f| f.write(&mut rng, &mut bytes));
        }
        for _ in 0..rng.below(4) {
            if !bytes.is_empty() {
                let at = rng.below(bytes.len() as u64) as usize;
                bytes[at] = rng.next() as u8;
            }
        }
        if rng.below(8) == 0 {
            bytes.truncate(bytes.len().saturating_sub(rng.below(4) as usize));
        }
        bytes
    };
    assert_eq!(generated(&bytes), reference(&bytes), "{name}: {bytes:?}");
}

/// Whether each shape's validator may stop at the length check.
pub const ANY_BYTES_VALID: &[(&str, bool, bool)] = &[
    ("ints", IntsULE::ANY_BYTES_VALID, true),
    ("nine", NineULE::ANY_BYTES_VALID, false),
    ("flags", FlagsULE::ANY_BYTES_VALID, false),
    ("mixed", Mixed::ANY_BYTES_VALID, false),
    ("wide", Wide::ANY_BYTES_VALID, false),
    ("wide ints", WideInts::ANY_BYTES_VALID, true),
    ("levels", LevelULE::ANY_BYTES_VALID, false),
    ("u8", u8::ANY_BYTES_VALID, true),
    ("U64ULE", kestrow::ule::U64ULE::ANY_BYTES_VALID, true),
    ("bool", bool::ANY_BYTES_VALID, false),
    ("CharULE", kestrow::ule::CharULE::ANY_BYTES_VALID, false),
];
