// The stored discriminant of an enum's companion is made only by validation,
// from a value of the enum, or by unsafe code.

#[kestrow_derive::make_ule(KindULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
#[repr(u8)]
enum Kind {
    A = 0,
    B = 1,
}

fn by_its_fields() -> KindULE {
    KindULE(kestrow::ule::Discriminant { value: 9, kind: core::marker::PhantomData })
}

fn unchecked() -> KindULE {
    KindULE(kestrow::ule::Discriminant::new_unchecked(9))
}

fn main() {}
