//! `#[make_ule]` on structs and `#[repr(u8)]` enums: the companions are stored in
//! rows, read back in place from bytes, ordered, hashed, printed and used as map
//! keys and values.

/// A small deterministic generator, so that failures reproduce.
pub struct XorShift(u64);

impl XorShift {
    pub fn next_u64(&mut self) -> u64 {
        let mut x = self.0;
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        self.0 = x;
        x
    }

    /// A value in `0..n`.
    pub fn below(&mut self, n: u64) -> u64 {
        self.next_u64() % n
    }
}

mod structs {
    #[kestrow_derive::make_ule(RecordULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    #[kestrow::derive(Debug, Hash)]
    pub struct Record {
        pub a: u32,
        pub b: char,
        pub c: i16,
    }

    /// A tuple struct whose fields order differently from their bytes: the
    /// first field is signed and the second is little-endian.
    #[kestrow_derive::make_ule(PairULE)]
    #[kestrow::derive(Debug)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Pair(pub i8, pub u64);

    /// One field: the companion is `#[repr(transparent)]`.
    #[kestrow_derive::make_ule(OneULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct One(pub char);

    /// Without ordering the companion needs no `Ord` of the user type.
    #[kestrow_derive::make_ule(UnorderedULE)]
    #[kestrow::skip_derive(Ord)]
    #[derive(Copy, Clone, Debug, PartialEq)]
    pub(crate) struct Unordered {
        pub(crate) x: u16,
        y: bool,
    }

    fn record(rng: &mut super::XorShift) -> Record {
        // Few distinct field values, so that many pairs tie on a prefix.
        const LETTERS: [char; 5] = ['a', 'b', 'é', '\u{10FFFF}', '\0'];
        Record {
            a: [0, 1, 256, u32::MAX][rng.below(4) as usize],
            b: LETTERS[rng.below(5) as usize],
            c: [i16::MIN, -1, 0, 1, i16::MAX][rng.below(5) as usize],
        }
    }

    fn pair(rng: &mut super::XorShift) -> Pair {
        Pair(
            [i8::MIN, -1, 0, 1][rng.below(4) as usize],
            [0, 1, 255, 256, u64::MAX][rng.below(5) as usize],
        )
    }

    fn to_ule<T: kestrow::ule::AsULE>(value: T) -> T::ULE {
        <T as kestrow::ule::AsULE>::to_unaligned(value)
    }

    fn from_ule<T: kestrow::ule::AsULE>(value: T::ULE) -> T {
        <T as kestrow::ule::AsULE>::from_unaligned(value)
    }

    #[test]
    fn companion_is_the_packed_fields() {
        assert_eq!(core::mem::size_of::<RecordULE>(), 4 + 3 + 2);
        assert_eq!(core::mem::align_of::<RecordULE>(), 1);
        assert_eq!(core::mem::size_of::<PairULE>(), 1 + 8);
        assert_eq!(core::mem::size_of::<OneULE>(), 3);
        let ule = to_ule(Record {
            a: 0x0403_0201,
            b: 'A',
            c: -2,
        });
        let bytes = <RecordULE as kestrow::ule::ULE>::slice_as_bytes(core::slice::from_ref(&ule));
        assert_eq!(bytes, &[1, 2, 3, 4, 0x41, 0, 0, 0xFE, 0xFF]);
    }

    #[test]
    fn rows_read_back_in_place() {
        let mut rng = super::XorShift(0x9E37_79B9_7F4A_7C15);
        let records: Vec<Record> = (0..200).map(|_| record(&mut rng)).collect();
        let pairs: Vec<Pair> = (0..200).map(|_| pair(&mut rng)).collect();

        let row = kestrow::KestRow::<Record>::alloc_from_slice(&records);
        let bytes = row.as_bytes().to_vec();
        assert_eq!(bytes.len(), records.len() * 9);
        let parsed = kestrow::KestRow::<Record>::parse_bytes(&bytes).unwrap();
        assert!(!parsed.is_owned());
        // Borrowed, not copied: the stored values are the bytes themselves.
        assert_eq!(parsed.as_bytes().as_ptr(), bytes.as_ptr());
        assert_eq!(parsed.to_vec(), records);
        for (i, record) in records.iter().enumerate() {
            assert_eq!(parsed.get(i), Some(*record));
        }

        let row = kestrow::KestRow::<Pair>::alloc_from_slice(&pairs);
        let parsed = kestrow::KestRow::<Pair>::parse_bytes(row.as_bytes()).unwrap();
        assert_eq!(parsed.as_bytes().as_ptr(), row.as_bytes().as_ptr());
        assert_eq!(parsed.iter().collect::<Vec<_>>(), pairs);

        let ones: Vec<One> = "aé\u{10FFFF}".chars().map(One).collect();
        let row = kestrow::KestRow::<One>::alloc_from_slice(&ones);
        assert_eq!(
            kestrow::KestRow::<One>::parse_bytes(row.as_bytes())
                .unwrap()
                .to_vec(),
            ones
        );
    }

    #[test]
    fn skipped_ordering_still_converts() {
        let value = Unordered { x: 513, y: true };
        let ule = to_ule(value);
        assert!(ule == to_ule(Unordered { x: 513, y: true }));
        assert!(ule != to_ule(Unordered { x: 513, y: false }));
        assert_eq!(from_ule::<Unordered>(ule), value);
        let bytes =
            <UnorderedULE as kestrow::ule::ULE>::slice_as_bytes(core::slice::from_ref(&ule));
        assert_eq!(bytes, &[1, 2, 1]);
        assert!(<UnorderedULE as kestrow::ule::ULE>::validate_bytes(&[1, 2, 2]).is_err());
    }

    #[test]
    fn bad_bytes_are_rejected() {
        let good = kestrow::KestRow::<Record>::alloc_from_slice(&[
            Record { a: 1, b: 'x', c: 2 },
            Record { a: 3, b: 'y', c: 4 },
        ]);
        let mut bytes = good.as_bytes().to_vec();
        // A partial element.
        assert!(kestrow::KestRow::<Record>::parse_bytes(&bytes[..17]).is_err());
        // A surrogate in the second element's `b`.
        bytes[9 + 4..9 + 7].copy_from_slice(&[0x00, 0xD8, 0x00]);
        assert_eq!(
            <RecordULE as kestrow::ule::ULE>::validate_bytes(&bytes),
            Err(kestrow::ule::UleError::parse::<kestrow::ule::CharULE>())
        );
    }

    #[test]
    fn companion_orders_as_the_user_type() {
        let mut rng = super::XorShift(0x2545_F491_4F6C_DD1D);
        let mut ties = 0;
        for _ in 0..4000 {
            let (x, y) = (record(&mut rng), record(&mut rng));
            let (ux, uy) = (to_ule(x), to_ule(y));
            assert_eq!(ux.cmp(&uy), x.cmp(&y), "{x:?} vs {y:?}");
            assert_eq!(ux.partial_cmp(&uy), Some(x.cmp(&y)));
            assert_eq!(ux == uy, x == y);
            ties += usize::from(x.a == y.a);

            let (p, q) = (pair(&mut rng), pair(&mut rng));
            assert_eq!(to_ule(p).cmp(&to_ule(q)), p.cmp(&q), "{p:?} vs {q:?}");
        }
        assert!(
            ties > 500,
            "the generator should produce ties on the first field"
        );
    }

    #[test]
    fn equal_companions_hash_equal() {
        fn hash_of(value: &RecordULE) -> u64 {
            let mut h = std::collections::hash_map::DefaultHasher::new();
            std::hash::Hash::hash(value, &mut h);
            std::hash::Hasher::finish(&h)
        }
        let mut rng = super::XorShift(7);
        for _ in 0..500 {
            let value = record(&mut rng);
            let (x, y) = (to_ule(value), to_ule(value));
            assert_eq!(hash_of(&x), hash_of(&y));
            assert_eq!(hash_of(&x), hash_of(&to_ule(from_ule::<Record>(y))));
        }
        let a = to_ule(Record { a: 1, b: 'a', c: 1 });
        let b = to_ule(Record { a: 1, b: 'a', c: 2 });
        assert_ne!(hash_of(&a), hash_of(&b));
    }

    #[test]
    fn companion_debug_prints_as_the_user_type() {
        let record = Record {
            a: 7,
            b: 'é',
            c: -3,
        };
        assert_eq!(format!("{:?}", to_ule(record)), format!("{record:?}"));
        assert_eq!(format!("{:#?}", to_ule(record)), format!("{record:#?}"));
        let pair = Pair(-1, u64::MAX);
        assert_eq!(
            format!("{:?}", to_ule(pair)),
            "Pair(-1, 18446744073709551615)"
        );
    }
}

mod enums {
    /// Discriminants 5 to 9, declared out of order.
    #[kestrow_derive::make_ule(ShuffledULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[kestrow::derive(Debug)]
    #[repr(u8)]
    pub enum Shuffled {
        C = 7,
        A = 5,
        E = 9,
        B = 6,
        D = 8,
    }

    const ALL: [Shuffled; 5] = [
        Shuffled::A,
        Shuffled::B,
        Shuffled::C,
        Shuffled::D,
        Shuffled::E,
    ];

    /// Discriminants written in every radix, with suffixes and separators.
    #[kestrow_derive::make_ule(LiteralsULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq)]
    #[kestrow::skip_derive(Ord)]
    #[repr(u8)]
    pub enum Literals {
        Hex = 0x0F,
        Suffixed = 16u8,
        Binary = 0b1_0001,
        Octal = 0o22,
        Both = 0x13_u8,
    }

    /// Discriminants that arrive as `expr` fragments of a declarative macro.
    macro_rules! byte_enum {
        ($name:ident, $ule:ident, $($variant:ident = $value:expr),*) => {
            #[kestrow_derive::make_ule($ule)]
            #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
            #[repr(u8)]
            pub enum $name {
                $($variant = $value),*
            }
        };
    }

    byte_enum!(FromMacro, FromMacroULE, X = 2, Y = 0x3, Z = 4u8);
    // The largest discriminant just past a power of two, and one at the top byte.
    byte_enum!(PastSix, PastSixULE, L = 62, M = 63, N = 64);
    byte_enum!(TopByte, TopByteULE, P = 254, Q = 255);

    /// Every discriminant reads back, one at a time and in a row long enough for the
    /// fold of eight values a step, up to the top byte.
    #[test]
    fn every_discriminant_reads_back() {
        fn check<T: kestrow::ule::AsULE + PartialEq + core::fmt::Debug>(all: &[T]) {
            for &value in all {
                let ule = T::to_unaligned(value);
                assert_eq!(T::from_unaligned(ule), value);
            }
            let values: Vec<T> = all.iter().copied().cycle().take(41).collect();
            let row: kestrow::KestRow<'_, T> = values.iter().copied().collect();
            assert_eq!(row.iter().collect::<Vec<T>>(), values);
            assert_eq!(
                row.iter().fold(0, |n, v| n + usize::from(v == all[0])),
                41_usize.div_ceil(all.len())
            );
        }
        check(&ALL);
        check(&[FromMacro::X, FromMacro::Y, FromMacro::Z]);
        check(&[PastSix::L, PastSix::M, PastSix::N]);
        check(&[TopByte::P, TopByte::Q]);
    }

    fn validate<T: kestrow::ule::ULE>(bytes: &[u8]) -> bool {
        <T as kestrow::ule::ULE>::validate_bytes(bytes).is_ok()
    }

    #[test]
    fn exactly_the_discriminants_are_valid() {
        for byte in 0..=255u8 {
            let valid = (5..=9).contains(&byte);
            assert_eq!(validate::<ShuffledULE>(&[byte]), valid, "byte {byte}");
            let constructed = Shuffled::new_from_u8(byte);
            assert_eq!(constructed.is_some(), valid, "byte {byte}");
            if let Some(value) = constructed {
                assert_eq!(value as u8, byte);
            }
        }
        assert!(validate::<ShuffledULE>(&[5, 6, 7, 8, 9, 9, 5]));
        assert!(!validate::<ShuffledULE>(&[5, 6, 7, 10, 9]));
        assert!(validate::<ShuffledULE>(&[]));
        assert_eq!(
            <ShuffledULE as kestrow::ule::ULE>::validate_bytes(&[4]),
            Err(kestrow::ule::UleError::parse::<ShuffledULE>())
        );
    }

    #[test]
    fn conversions_round_trip() {
        for value in ALL {
            let ule = <Shuffled as kestrow::ule::AsULE>::to_unaligned(value);
            let bytes =
                <ShuffledULE as kestrow::ule::ULE>::slice_as_bytes(core::slice::from_ref(&ule));
            assert_eq!(bytes, &[value as u8]);
            assert_eq!(
                <Shuffled as kestrow::ule::AsULE>::from_unaligned(ule),
                value
            );
            assert_eq!(format!("{ule:?}"), format!("{value:?}"));
        }
        let bytes: Vec<u8> = (5..=9).rev().collect();
        let row = kestrow::KestRow::<Shuffled>::parse_bytes(&bytes).unwrap();
        assert_eq!(
            row.to_vec(),
            [
                Shuffled::E,
                Shuffled::D,
                Shuffled::C,
                Shuffled::B,
                Shuffled::A
            ]
        );
        assert!(kestrow::KestRow::<Shuffled>::parse_bytes(&[5, 0]).is_err());
    }

    #[test]
    fn companion_orders_by_discriminant() {
        for x in ALL {
            for y in ALL {
                let (ux, uy) = (
                    <Shuffled as kestrow::ule::AsULE>::to_unaligned(x),
                    <Shuffled as kestrow::ule::AsULE>::to_unaligned(y),
                );
                assert_eq!(ux.cmp(&uy), (x as u8).cmp(&(y as u8)));
                assert_eq!(ux == uy, x == y);
            }
        }
    }

    #[test]
    fn discriminants_from_macro_fragments() {
        for byte in 0..=255u8 {
            assert_eq!(
                validate::<FromMacroULE>(&[byte]),
                (2..=4).contains(&byte),
                "byte {byte}"
            );
        }
        let all = [FromMacro::X, FromMacro::Y, FromMacro::Z];
        assert_eq!(
            (2..=4).map(FromMacro::new_from_u8).collect::<Vec<_>>(),
            all.map(Some)
        );
    }

    #[test]
    fn literal_discriminants_in_any_radix() {
        let values = [
            Literals::Hex,
            Literals::Suffixed,
            Literals::Binary,
            Literals::Octal,
            Literals::Both,
        ];
        assert_eq!(values.map(|v| v as u8), [15, 16, 17, 18, 19]);
        for byte in 0..=255u8 {
            let valid = (15..=19).contains(&byte);
            assert_eq!(validate::<LiteralsULE>(&[byte]), valid, "byte {byte}");
            assert_eq!(
                Literals::new_from_u8(byte).map(|v| v as u8),
                valid.then_some(byte)
            );
        }
        for value in values {
            let ule = <Literals as kestrow::ule::AsULE>::to_unaligned(value);
            assert_eq!(
                <Literals as kestrow::ule::AsULE>::from_unaligned(ule),
                value
            );
        }
    }
}

mod map {
    type Record = super::structs::Record;
    type Shuffled = super::enums::Shuffled;
    type RecordToShuffled = kestrow::maps::KestMap<'static, Record, Shuffled>;
    type ShuffledToRecord = kestrow::maps::KestMap<'static, Shuffled, Record>;

    #[test]
    fn user_types_as_keys_and_values() {
        let mut rng = super::XorShift(99);
        let shuffled = [
            Shuffled::A,
            Shuffled::B,
            Shuffled::C,
            Shuffled::D,
            Shuffled::E,
        ];
        let pairs: Vec<(Record, Shuffled)> = (0..300)
            .map(|_| {
                let record = Record {
                    a: rng.below(40) as u32,
                    b: char::from(b'a' + rng.below(3) as u8),
                    c: rng.below(3) as i16 - 1,
                };
                (record, shuffled[rng.below(5) as usize])
            })
            .collect();
        let map = RecordToShuffled::from_pairs(pairs.iter().copied());
        // The last value given for a key wins.
        let mut expected = std::collections::BTreeMap::new();
        for &(k, v) in &pairs {
            expected.insert(k, v);
        }
        assert_eq!(map.len(), expected.len());
        for (k, v) in &expected {
            let key = <Record as kestrow::ule::AsULE>::to_unaligned(*k);
            assert_eq!(map.get(&key), Some(*v), "{k:?}");
        }
        // Stored keys come out in the user type's order.
        let keys: Vec<Record> = map.keys().to_vec();
        assert_eq!(keys, expected.keys().copied().collect::<Vec<_>>());
        let missing = Record {
            a: 1000,
            b: 'z',
            c: 5,
        };
        assert!(!map.contains_key(&<Record as kestrow::ule::AsULE>::to_unaligned(missing)));

        let inverse = ShuffledToRecord::from_pairs(expected.iter().map(|(k, v)| (*v, *k)));
        for value in inverse.keys().iter() {
            let key = <Shuffled as kestrow::ule::AsULE>::to_unaligned(value);
            let record = inverse.get(&key).unwrap();
            assert_eq!(
                map.get(&<Record as kestrow::ule::AsULE>::to_unaligned(record)),
                Some(value)
            );
        }
    }

    #[test]
    fn map_over_parsed_bytes() {
        let keys = kestrow::KestRow::<Shuffled>::alloc_from_slice(&[
            Shuffled::A,
            Shuffled::C,
            Shuffled::E,
        ]);
        let values = kestrow::KestRow::<Record>::alloc_from_slice(&[
            Record { a: 1, b: 'a', c: 0 },
            Record { a: 2, b: 'b', c: 0 },
            Record { a: 3, b: 'c', c: 0 },
        ]);
        let (key_bytes, value_bytes) = (keys.as_bytes().to_vec(), values.as_bytes().to_vec());
        let map = kestrow::maps::KestMap::<Shuffled, Record>::from_parts(
            kestrow::KestRow::parse_bytes(&key_bytes).unwrap(),
            kestrow::KestRow::parse_bytes(&value_bytes).unwrap(),
        )
        .unwrap();
        let get = |k| {
            map.get(&<Shuffled as kestrow::ule::AsULE>::to_unaligned(k))
                .map(|r| r.a)
        };
        assert_eq!(get(Shuffled::C), Some(2));
        assert_eq!(get(Shuffled::B), None);
        // Keys out of order are refused.
        let unsorted = kestrow::KestRow::<Shuffled>::alloc_from_slice(&[
            Shuffled::E,
            Shuffled::A,
            Shuffled::C,
        ]);
        assert!(kestrow::maps::KestMap::<Shuffled, Record>::from_parts(
            unsorted,
            kestrow::KestRow::parse_bytes(&value_bytes).unwrap(),
        )
        .is_err());
    }
}

/// Fields of other companions' user types, nested two deep: stored, read back,
/// validated down to the innermost companion, ordered and looked up as plain
/// fields are.
mod nested {
    #[kestrow_derive::make_ule(ShadeULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    #[repr(u8)]
    pub enum Shade {
        Dark = 0,
        Light = 1,
    }

    #[kestrow_derive::make_ule(SpotULE)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    pub struct Spot(pub i16, pub Shade);

    #[kestrow_derive::make_ule(PixelULE)]
    #[kestrow::derive(Debug, Hash)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    pub struct Pixel {
        pub spot: Spot,
        pub label: char,
        pub shade: Shade,
    }

    fn pixel(x: i16, label: char, shade: Shade) -> Pixel {
        Pixel {
            spot: Spot(x, shade),
            label,
            shade,
        }
    }

    #[test]
    fn stored_read_ordered_and_looked_up() {
        use kestrow::ule::{AsULE, ULE};
        let pixels = [
            pixel(-3, 'a', Shade::Light),
            pixel(7, 'é', Shade::Dark),
            pixel(-3, 'a', Shade::Dark),
        ];
        let row = kestrow::KestRow::alloc_from_slice(&pixels);
        let read = kestrow::KestRow::<Pixel>::parse_bytes(row.as_bytes()).unwrap();
        assert_eq!(read.as_kest_slice().iter().collect::<Vec<_>>(), pixels);
        // A shade byte out of range is refused inside the nested companion.
        let mut bytes = row.as_bytes().to_vec();
        bytes[2] = 2;
        assert!(PixelULE::validate_bytes(&bytes).is_err());

        let mut sorted = pixels.map(Pixel::to_unaligned);
        sorted.sort();
        let mut expected = pixels;
        expected.sort();
        assert_eq!(sorted.map(Pixel::from_unaligned), expected);
        assert_eq!(format!("{:?}", sorted[0]), format!("{:?}", expected[0]));

        let map = kestrow::maps::KestMap::<Pixel, u32>::from_pairs(
            pixels.iter().enumerate().map(|(i, p)| (*p, i as u32)),
        );
        assert_eq!(map.get(&pixels[1].to_unaligned()), Some(1));
    }

    /// A companion equals another exactly when the values do, nested companions too:
    /// every pair of a few values differing in one field each, negative and non-ASCII
    /// values among them.
    #[test]
    fn companions_equal_and_order_as_their_values() {
        use kestrow::ule::AsULE;
        let values = [
            pixel(-3, 'a', Shade::Light),
            pixel(-3, 'a', Shade::Dark),
            pixel(3, 'a', Shade::Light),
            pixel(-3, 'é', Shade::Light),
            Pixel {
                spot: Spot(-3, Shade::Dark),
                label: 'a',
                shade: Shade::Light,
            },
        ];
        for a in values {
            for b in values {
                let (ua, ub) = (a.to_unaligned(), b.to_unaligned());
                assert_eq!(ua == ub, a == b, "{a:?} {b:?}");
                assert_eq!(ua.cmp(&ub), a.cmp(&b), "{a:?} {b:?}");
                assert_eq!(ua.partial_cmp(&ub), a.partial_cmp(&b), "{a:?} {b:?}");
            }
        }
    }
}
