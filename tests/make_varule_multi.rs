//! `#[make_varule]` on structs with several variable-size fields, stored behind a
//! `MultiFieldsULE` index: getters, round trips, both index formats, and rejection of
//! corrupted encodings.
//!
//! The modules holding the generated types import only the field types the user writes.

mod three {
    use kestrow::{KestRow, VarKestRow};
    use std::borrow::Cow;

    // Decoys: generated code that named any of these without a full path would pick
    // them up and fail to compile.
    #[allow(dead_code)]
    struct MultiFieldsULE;
    #[allow(dead_code)]
    struct Index16;
    #[allow(dead_code)]
    struct KestSlice;
    #[allow(dead_code)]
    struct VarKestSlice;
    #[allow(dead_code)]
    struct KestFrom;

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Debug)]
    pub struct Record<'a> {
        pub id: u16,
        pub name: Cow<'a, str>,
        pub nums: KestRow<'a, u32>,
        pub tags: VarKestRow<'a, str>,
    }

    #[kestrow_derive::make_varule(WideRecordULE)]
    #[kestrow::format(kestrow::vecs::Index32)]
    #[kestrow::derive(Debug)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct WideRecord<'a> {
        pub id: u16,
        pub name: Cow<'a, str>,
        pub nums: KestRow<'a, u32>,
        pub tags: VarKestRow<'a, str>,
    }
}

mod two {
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(PairULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Pair<'a> {
        pub text: Cow<'a, str>,
        pub raw: &'a [u8],
    }

    #[kestrow_derive::make_varule(WidePairULE)]
    #[kestrow::format(kestrow::vecs::Index32)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct WidePair<'a> {
        pub text: Cow<'a, str>,
        pub raw: &'a [u8],
    }
}

use kestrow::ule::{AsULE, VarULE};
use std::borrow::Cow;

/// The same tests for the default index format and for `Index32`; `$width` is the width
/// of one index number.
macro_rules! record_tests {
    ($module:ident, $name:ident, $ule:ident, $width:expr) => {
        mod $module {
            use super::*;
            use three::{$name, $ule};

            const WIDTH: usize = $width;
            // `id`, then the starts of the second and third fields.
            const HEADER: usize = 2 + 2 * WIDTH;

            fn record<'a>(id: u16, name: &'a str, nums: &[u32], tags: &[&str]) -> $name<'a> {
                $name {
                    id,
                    name: Cow::Borrowed(name),
                    nums: kestrow::KestRow::alloc_from_slice(nums),
                    tags: kestrow::VarKestRow::from_elements(tags),
                }
            }

            fn sample() -> $name<'static> {
                record(
                    0xBEEF,
                    "naïve",
                    &[1, 0x0102_0304, u32::MAX],
                    &["a", "", "tag ending in é"],
                )
            }

            fn encode(r: &$name) -> Vec<u8> {
                let boxed: Box<$ule> = kestrow::ule::encode_varule_to_box(r);
                boxed.as_bytes().to_vec()
            }

            fn parse(bytes: &[u8]) -> Result<&$ule, kestrow::ule::UleError> {
                <$ule as VarULE>::parse_bytes(bytes)
            }

            fn read_index(bytes: &[u8], i: usize) -> usize {
                let at = 2 + i * WIDTH;
                bytes[at..at + WIDTH]
                    .iter()
                    .rev()
                    .fold(0, |acc, b| (acc << 8) | usize::from(*b))
            }

            fn write_index(bytes: &mut [u8], i: usize, value: usize) {
                let at = 2 + i * WIDTH;
                for k in 0..WIDTH {
                    bytes[at + k] = (value >> (8 * k)) as u8;
                }
            }

            #[test]
            fn layout_is_fixed_field_then_index_then_fields() {
                let r = sample();
                let bytes = encode(&r);
                assert_eq!(&bytes[..2], &0xBEEFu16.to_le_bytes());
                let name_len = "naïve".len();
                assert_eq!(read_index(&bytes, 0), name_len);
                assert_eq!(read_index(&bytes, 1), name_len + 12);
                assert_eq!(&bytes[HEADER..HEADER + name_len], "naïve".as_bytes());
                assert_eq!(
                    &bytes[HEADER + name_len..HEADER + name_len + 4],
                    &1u32.to_le_bytes()
                );
            }

            #[test]
            fn getters_read_each_field_in_place() {
                let bytes = encode(&sample());
                let ule = parse(&bytes).unwrap();
                assert_eq!(<u16 as AsULE>::from_unaligned(ule.id), 0xBEEF);
                assert_eq!(ule.name(), "naïve");
                assert_eq!(ule.nums().to_vec(), vec![1, 0x0102_0304, u32::MAX]);
                let tags: Vec<&str> = ule.tags().iter().collect();
                assert_eq!(tags, vec!["a", "", "tag ending in é"]);
                assert_eq!(ule.name().as_ptr(), bytes[HEADER..].as_ptr());
            }

            #[test]
            fn round_trips_through_kest_from_and_from() {
                let cases = [
                    sample(),
                    record(0, "", &[], &[]),
                    record(1, "only a name", &[], &[]),
                    record(2, "", &[7], &[]),
                    record(3, "", &[], &["x"]),
                    record(u16::MAX, "z", &[0; 40], &["é"; 30]),
                ];
                for r in &cases {
                    let bytes = encode(r);
                    let ule = parse(&bytes).unwrap();
                    let back = <$name as kestrow::KestFrom<$ule>>::kest_from(ule);
                    assert_eq!(&back, r);
                    assert!(matches!(back.name, Cow::Borrowed(_)));
                    assert!(!back.nums.is_owned() && !back.tags.is_owned());
                    assert_eq!(&$name::from(ule), r);
                    assert_eq!(encode(&back), bytes);
                    assert_eq!(format!("{:?}", ule), format!("{:?}", r));
                }
            }

            #[test]
            fn ordering_and_equality() {
                let a = encode(&record(1, "b", &[], &[]));
                let b = encode(&record(1, "b", &[1], &[]));
                let c = encode(&record(2, "a", &[], &[]));
                let (a, b, c) = (parse(&a).unwrap(), parse(&b).unwrap(), parse(&c).unwrap());
                assert!(a < b && b < c);
                assert_eq!(a, parse(&encode(&record(1, "b", &[], &[]))).unwrap());
                assert_ne!(a, b);
            }

            #[test]
            fn rejects_bad_starts() {
                let good = encode(&sample());
                let data_len = good.len() - HEADER;
                let name_len = "naïve".len();
                let cases: &[(&str, usize, usize)] = &[
                    ("second field past the end", 0, data_len + 1),
                    ("third field past the end", 1, data_len + 1),
                    (
                        "third field far past the end",
                        1,
                        (1 << (8 * WIDTH.min(3))) - 1,
                    ),
                    ("starts decrease", 1, name_len - 1),
                    // `name` ends inside a code point.
                    ("name cut inside a character", 0, 3),
                    // `nums` is no longer a whole number of u32s.
                    ("nums not a multiple of four", 0, name_len + 1),
                    // `tags` starts inside `nums`.
                    ("tags moved into nums", 1, name_len + 6),
                ];
                for (what, i, value) in cases {
                    let mut bytes = good.clone();
                    write_index(&mut bytes, *i, *value);
                    assert!(parse(&bytes).is_err(), "{what}");
                }
            }

            #[test]
            fn rejects_bad_utf8_in_one_field() {
                let good = encode(&sample());
                // In `name`.
                let mut bytes = good.clone();
                bytes[HEADER] = 0xFF;
                assert!(parse(&bytes).is_err());
                // In the last tag, the last byte of the whole encoding.
                let mut bytes = good.clone();
                *bytes.last_mut().unwrap() = 0xC3;
                assert!(parse(&bytes).is_err());
                // The tags list's own count claims more elements than it has.
                let mut bytes = good;
                let tags_at = HEADER + read_index(&bytes, 1);
                bytes[tags_at] = 200;
                assert!(parse(&bytes).is_err());
            }

            #[test]
            fn rejects_truncated_encodings() {
                let good = encode(&sample());
                for len in 0..HEADER {
                    assert!(parse(&good[..len]).is_err(), "length {len}");
                }
                for len in HEADER..good.len() {
                    let cut = &good[..len];
                    if let Ok(ule) = parse(cut) {
                        // Whatever still parses must be a consistent record.
                        let back = $name::from(ule);
                        assert_eq!(encode(&back), cut, "length {len}");
                    }
                }
                // The last tag ends in a two-byte character: cutting one byte leaves
                // half of it.
                assert!(parse(&good[..good.len() - 1]).is_err());
                assert!(parse(&good[..good.len() - 2]).is_ok());
            }
        }
    };
}

record_tests!(index16, Record, RecordULE, 2);
record_tests!(index32, WideRecord, WideRecordULE, 4);

macro_rules! pair_tests {
    ($module:ident, $name:ident, $ule:ident, $width:expr) => {
        mod $module {
            use super::*;
            use two::{$name, $ule};

            fn encode(p: &$name) -> Vec<u8> {
                let boxed: Box<$ule> = kestrow::ule::encode_varule_to_box(p);
                boxed.as_bytes().to_vec()
            }

            fn parse(bytes: &[u8]) -> Result<&$ule, kestrow::ule::UleError> {
                <$ule as VarULE>::parse_bytes(bytes)
            }

            #[test]
            fn two_fields_behind_one_start() {
                let raw = [0u8, 255, 7];
                let p = $name {
                    text: Cow::Borrowed("hi"),
                    raw: &raw,
                };
                let bytes = encode(&p);
                // No fixed fields: one start, then the data.
                let mut expected = 2usize.to_le_bytes()[..$width].to_vec();
                expected.extend_from_slice(b"hi");
                expected.extend_from_slice(&raw);
                assert_eq!(bytes, expected);
                let ule = parse(&bytes).unwrap();
                assert_eq!(ule.text(), "hi");
                assert_eq!(ule.raw(), &raw);
                let back = $name::from(ule);
                assert_eq!(back, p);
                assert_eq!(back.raw.as_ptr(), bytes[$width + 2..].as_ptr());
            }

            #[test]
            fn rejects_a_start_past_the_end_and_a_short_index() {
                let p = $name {
                    text: Cow::Borrowed("text"),
                    raw: b"raw",
                };
                let mut bytes = encode(&p);
                bytes[0] = 8;
                assert!(parse(&bytes).is_err());
                for len in 0..$width {
                    assert!(parse(&encode(&p)[..len]).is_err());
                }
                // Every byte of `raw` is valid; only `text` can be bad UTF-8.
                let mut bytes = encode(&p);
                bytes[$width + 1] = 0x80;
                assert!(parse(&bytes).is_err());
            }
        }
    };
}

pair_tests!(pair16, Pair, PairULE, 2);
pair_tests!(pair32, WidePair, WidePairULE, 4);

/// More fixed-size fields than one of the runtime's lists holds (thirteen, written in
/// two), and as many variable-size ones as its functions take (twelve) and one more
/// (thirteen, written out field by field): each round trips, and a field's bad byte is
/// refused wherever it is.
mod wide {
    use std::borrow::Cow;

    #[kestrow_derive::make_varule(TwelveULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Twelve<'a> {
        pub f0: u8,
        pub f1: u16,
        pub f2: u8,
        pub f3: u32,
        pub f4: u8,
        pub f5: bool,
        pub f6: u8,
        pub f7: char,
        pub f8: u8,
        pub f9: u16,
        pub f10: u8,
        pub f11: u64,
        pub f12: bool,
        pub s0: Cow<'a, str>,
        pub s1: Cow<'a, str>,
        pub s2: Cow<'a, str>,
        pub s3: Cow<'a, str>,
        pub s4: Cow<'a, str>,
        pub s5: Cow<'a, str>,
        pub s6: Cow<'a, str>,
        pub s7: Cow<'a, str>,
        pub s8: Cow<'a, str>,
        pub s9: Cow<'a, str>,
        pub s10: Cow<'a, str>,
        pub s11: Cow<'a, str>,
    }

    #[kestrow_derive::make_varule(ThirteenULE)]
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Thirteen<'a> {
        pub id: u32,
        pub s0: Cow<'a, str>,
        pub s1: Cow<'a, str>,
        pub s2: Cow<'a, str>,
        pub s3: Cow<'a, str>,
        pub s4: Cow<'a, str>,
        pub s5: Cow<'a, str>,
        pub s6: Cow<'a, str>,
        pub s7: Cow<'a, str>,
        pub s8: Cow<'a, str>,
        pub s9: Cow<'a, str>,
        pub s10: Cow<'a, str>,
        pub s11: Cow<'a, str>,
        pub s12: Cow<'a, str>,
    }

    fn text(i: usize) -> Cow<'static, str> {
        Cow::Owned("é".repeat(i % 3) + &i.to_string())
    }

    #[test]
    fn round_trip_and_refuse_a_bad_byte() {
        use kestrow::ule::{encode_varule_to_box, VarULE};
        let twelve = Twelve {
            f0: 1,
            f1: 0x0203,
            f2: 4,
            f3: 0x0506_0708,
            f4: 9,
            f5: true,
            f6: 10,
            f7: 'ж',
            f8: 11,
            f9: 0x0c0d,
            f10: 14,
            f11: u64::MAX - 1,
            f12: true,
            s0: text(0),
            s1: text(1),
            s2: text(2),
            s3: text(3),
            s4: text(4),
            s5: text(5),
            s6: text(6),
            s7: text(7),
            s8: text(8),
            s9: text(9),
            s10: text(10),
            s11: text(11),
        };
        let stored: Box<TwelveULE> = encode_varule_to_box(&twelve);
        assert_eq!(Twelve::from(&*stored), twelve);
        let mut bytes = stored.as_bytes().to_vec();
        // The last fixed field, a `bool` after 26 bytes of the ones before it.
        assert_eq!(bytes[26], 1);
        bytes[26] = 2;
        assert!(TwelveULE::parse_bytes(&bytes).is_err());

        let thirteen = Thirteen {
            id: 7,
            s0: text(0),
            s1: text(1),
            s2: text(2),
            s3: text(3),
            s4: text(4),
            s5: text(5),
            s6: text(6),
            s7: text(7),
            s8: text(8),
            s9: text(9),
            s10: text(10),
            s11: text(11),
            s12: text(12),
        };
        let stored: Box<ThirteenULE> = encode_varule_to_box(&thirteen);
        assert_eq!(Thirteen::from(&*stored), thirteen);
        assert_eq!(stored.s12(), "12");
        let mut bytes = stored.as_bytes().to_vec();
        // The last byte is in the last field: a lone continuation byte is not UTF-8.
        *bytes.last_mut().unwrap() = 0x80;
        assert!(ThirteenULE::parse_bytes(&bytes).is_err());
    }
}
