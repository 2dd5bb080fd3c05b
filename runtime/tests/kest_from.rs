//! `KestFrom`: borrowing conversions from the zero-copy types.

use kestrow::KestFrom;
use kestrow::{KestRow, KestSlice, VarKestCow, VarKestRow, VarKestSlice};
use std::borrow::Cow;

#[test]
fn conversions_borrow_instead_of_copying() {
    let s: &str = "text";
    let r = <&str as KestFrom<str>>::kest_from(s);
    assert_eq!(r.as_ptr(), s.as_ptr());
    let c = <Cow<str> as KestFrom<str>>::kest_from(s);
    assert!(matches!(c, Cow::Borrowed(b) if b.as_ptr() == s.as_ptr()));
    let bytes: &[u8] = &[1, 2];
    let c = <Cow<[u8]> as KestFrom<[u8]>>::kest_from(bytes);
    assert!(matches!(c, Cow::Borrowed(_)));

    let slice = KestSlice::<u16>::parse_bytes(&[1, 0, 2, 0]).unwrap();
    let row = <KestRow<u16> as KestFrom<KestSlice<u16>>>::kest_from(slice);
    assert!(!row.is_owned());
    assert_eq!(row.as_bytes().as_ptr(), slice.as_bytes().as_ptr());

    let list = VarKestSlice::<str>::parse_bytes(&[1, 0, 0, 0, b'q']).unwrap();
    let row = <VarKestRow<str> as KestFrom<VarKestSlice<str>>>::kest_from(list);
    assert!(!row.is_owned());
    assert_eq!(row.get(0), Some("q"));

    let cow = <VarKestCow<str> as KestFrom<str>>::kest_from(s);
    assert!(!cow.is_owned());
    assert_eq!(&*cow, "text");
}
