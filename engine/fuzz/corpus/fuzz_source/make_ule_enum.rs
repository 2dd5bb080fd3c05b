FooULE
#[repr(u8)]
#[kestrow::skip_derive(KestMapKV)]
pub(crate) enum Foo { A = 5, B = 0x6, C = 7u8 }
