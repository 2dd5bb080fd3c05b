//! The variable-size trait on its built-in implementors.

use kestrow::ule::{CharULE, UleError, VarULE, U16ULE};

#[test]
fn str_accepts_utf8_only() {
    let cases: &[(&[u8], bool)] = &[
        (b"", true),
        (b"plain", true),
        ("h\u{e9}llo \u{1F600}".as_bytes(), true),
        (b"\xFF", false),
        (b"ab\xC3", false),           // truncated two-byte sequence
        (b"\xED\xA0\x80", false),     // encoded surrogate
        (b"\xF4\x90\x80\x80", false), // past U+10FFFF
        (b"\xC0\x80", false),         // overlong
    ];
    for &(bytes, ok) in cases {
        match str::parse_bytes(bytes) {
            Ok(s) => {
                assert!(ok, "{bytes:?} accepted");
                assert_eq!(s.as_bytes().as_ptr(), bytes.as_ptr(), "read in place");
                assert_eq!(VarULE::as_bytes(s), bytes);
            }
            Err(e) => {
                assert!(!ok, "{bytes:?} rejected");
                assert_eq!(e, UleError::parse::<str>());
            }
        }
    }
}

#[test]
fn slices_of_unaligned_values_check_length_and_elements() {
    assert_eq!(<[U16ULE]>::parse_bytes(&[1, 0, 2, 0]).unwrap().len(), 2);
    assert_eq!(
        <[U16ULE]>::parse_bytes(&[1, 0, 2]),
        Err(UleError::length::<U16ULE>(3))
    );
    assert!(<[bool]>::parse_bytes(&[0, 1, 1]).is_ok());
    assert_eq!(
        <[bool]>::parse_bytes(&[0, 7]),
        Err(UleError::parse::<bool>())
    );
    assert_eq!(
        <[CharULE]>::parse_bytes(&[0x61, 0, 0, 0, 0xD8, 0]),
        Err(UleError::parse::<CharULE>())
    );
    assert_eq!(<[u8]>::parse_bytes(&[]).unwrap(), &[] as &[u8]);
}

#[test]
fn to_boxed_copies_the_value() {
    let s: &str = "copy me";
    let boxed: Box<str> = VarULE::to_boxed(s);
    assert_eq!(&*boxed, s);
    assert_ne!(boxed.as_ptr(), s.as_ptr());

    let empty: Box<str> = VarULE::to_boxed("");
    assert_eq!(&*empty, "");

    let slice = <[U16ULE]>::parse_bytes(&[1, 0, 0xFF, 0xFF]).unwrap();
    let boxed = VarULE::to_boxed(slice);
    assert_eq!(boxed.len(), 2);
    assert_eq!(boxed[1].get(), 0xFFFF);
    let empty_slice: Box<[U16ULE]> = VarULE::to_boxed(&[][..]);
    assert!(empty_slice.is_empty());
}
