// A struct rejected by make_varule's checks is no longer defined, nor is a companion
// written for it.

#[kestrow_derive::make_varule(GoneULE)]
pub struct Gone {
    pub a: u32,
}

#[kestrow_derive::make_varule(AlsoGoneULE)]
#[kestrow::derive(Clone)]
pub struct AlsoGone {
    pub s: String,
}

// Used from another module: the compiler does not report unresolved names in the
// module where a macro call failed.
mod uses {
    pub fn all() {
        let _: Option<super::Gone> = None;
        let _: Option<&super::GoneULE> = None;
        let _: Option<super::AlsoGone> = None;
    }
}

fn main() {
    uses::all();
}
