//! kestrow-expand's golden output for its fixture is real code: it compiles against the
//! runtime, and the types it defines encode, validate and decode exactly as the types
//! the macros themselves generate from the same source.

#[allow(dead_code, clippy::all)]
mod via_macros {
    include!("../engine/tests/data/cli/all_macros.rs");
}

// The compiler does not lint what macros write; the same code written out is linted.
#[allow(
    dead_code,
    unused_imports,
    unused_variables,
    unused_mut,
    unused_comparisons,
    non_upper_case_globals,
    redundant_semicolons,
    clippy::all
)]
mod via_tool {
    include!("../engine/tests/data/cli/all_macros.expanded.rs");
}

fn rejected<T>(result: Result<T, kestrow::ule::UleError>) -> String {
    match result {
        Ok(_) => panic!("accepted bytes that should be rejected"),
        // The two versions' types differ only in the module that holds them.
        Err(e) => e
            .to_string()
            .replace("via_macros::", "")
            .replace("via_tool::", ""),
    }
}

/// Everything observable about one version's types: encodings, and the outcome of
/// validating good and bad bytes.
#[derive(Debug, PartialEq)]
struct Observed {
    pairs: Vec<u8>,
    bad_pair_length: String,
    flags_rejected: String,
    points: Vec<u8>,
    points_back: Vec<(i32, i32)>,
    point_debug: String,
    points_sorted: Vec<(i32, i32)>,
    kinds: Vec<u8>,
    kind_rejected: String,
    kind_from_3: bool,
    record: Vec<u8>,
    record_back: (u32, String, Vec<String>),
    record_debug: String,
    corrupted_record: String,
    blob_bytes: Vec<u8>,
    short_blob: String,
}

macro_rules! observe {
    ($m:ident) => {{
        use kestrow::ule::{AsULE, VarULE, ULE};
        use std::borrow::Cow;
        use $m::shapes::records::{Blob, Record, RecordULE};
        use $m::shapes::{Kind, KindULE, Point, PointULE};
        use $m::{Flag, Pair};

        let pairs = [Pair { a: 1, b: 2 }, Pair { a: 255, b: 0 }];
        let pair_bytes = <Pair as ULE>::slice_as_bytes(&pairs).to_vec();
        assert_eq!(
            <Pair as ULE>::parse_bytes_to_slice(&pair_bytes).unwrap(),
            &pairs
        );
        let bad_pair_length = rejected(<Pair as ULE>::validate_bytes(&[1, 2, 3]));
        let flags_rejected = rejected(<Flag as ULE>::validate_bytes(&[1, 0, 2]));

        let points = [
            Point { x: 3, y: -4 },
            Point { x: -1, y: 7 },
            Point { x: 0, y: 0 },
        ];
        let row = kestrow::KestRow::alloc_from_slice(&points);
        let point_bytes = row.as_bytes().to_vec();
        let parsed = kestrow::KestRow::<Point>::parse_bytes(&point_bytes).unwrap();
        let points_back = parsed.iter().map(|p| (p.x, p.y)).collect();
        let point_debug = format!("{:?}", points[0].to_unaligned());
        assert_eq!(point_debug, format!("{:?}", points[0]));
        let mut ules: Vec<PointULE> = points.iter().map(|p| p.to_unaligned()).collect();
        ules.sort();
        let points_sorted = ules
            .iter()
            .map(|u| Point::from_unaligned(*u))
            .map(|p| (p.x, p.y))
            .collect();

        let kinds = [Kind::Triangle, Kind::Circle, Kind::Square];
        let kind_bytes = kestrow::KestRow::alloc_from_slice(&kinds)
            .as_bytes()
            .to_vec();
        let kind_rejected = rejected(<KindULE as ULE>::validate_bytes(&[0, 3]));
        let kind_from_3 = Kind::new_from_u8(3).is_some();

        let tags = ["blue", "", "ünïcode"];
        let record = Record {
            id: 0xDEAD_BEEF,
            kind: Kind::Square,
            name: Cow::Borrowed("a name"),
            tags: kestrow::VarKestRow::from_elements(&tags),
        };
        let boxed: Box<RecordULE> = kestrow::ule::encode_varule_to_box(&record);
        let record_bytes = boxed.as_bytes().to_vec();
        let ule = <RecordULE as VarULE>::parse_bytes(&record_bytes).unwrap();
        let back = Record::from(ule);
        assert_eq!(back, record);
        assert_eq!($m::shapes::records::first_tag(&back), Some("blue"));
        let record_back = (
            <u32 as AsULE>::from_unaligned(ule.id),
            ule.name().to_string(),
            ule.tags().iter().map(str::to_string).collect(),
        );
        let record_debug = format!("{ule:?}");
        let mut corrupted = record_bytes.clone();
        // The kind byte follows the four bytes of `id`.
        corrupted[4] = 9;
        let corrupted_record = rejected(<RecordULE as VarULE>::parse_bytes(&corrupted));

        let blob_bytes = match <Blob as VarULE>::parse_bytes(&[3, 0, 7, 8, 9]) {
            Ok(blob) => blob.bytes.to_vec(),
            Err(e) => panic!("{e}"),
        };
        let short_blob = rejected(<Blob as VarULE>::parse_bytes(&[3]));

        Observed {
            pairs: pair_bytes,
            bad_pair_length,
            flags_rejected,
            points: point_bytes,
            points_back,
            point_debug,
            points_sorted,
            kinds: kind_bytes,
            kind_rejected,
            kind_from_3,
            record: record_bytes,
            record_back,
            record_debug,
            corrupted_record,
            blob_bytes,
            short_blob,
        }
    }};
}

#[test]
fn expanded_types_behave_as_the_macro_generated_ones() {
    let by_macros = observe!(via_macros);
    let by_tool = observe!(via_tool);
    assert_eq!(by_tool, by_macros);
}

#[test]
fn expanded_types_read_back_what_was_written() {
    let seen = observe!(via_tool);
    assert_eq!(seen.pairs, vec![1, 2, 255, 0]);
    assert_eq!(seen.points_back, vec![(3, -4), (-1, 7), (0, 0)]);
    assert_eq!(seen.points_sorted, vec![(-1, 7), (0, 0), (3, -4)]);
    assert_eq!(seen.kinds, vec![2, 0, 1]);
    assert!(!seen.kind_from_3);
    assert_eq!(
        seen.record_back,
        (
            0xDEAD_BEEF,
            "a name".to_string(),
            vec!["blue".to_string(), String::new(), "ünïcode".to_string()]
        )
    );
    assert_eq!(seen.blob_bytes, vec![7, 8, 9]);
    for rejection in [
        &seen.bad_pair_length,
        &seen.flags_rejected,
        &seen.kind_rejected,
        &seen.corrupted_record,
        &seen.short_blob,
    ] {
        assert!(!rejection.is_empty());
    }
}
