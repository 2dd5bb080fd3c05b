// A failing attribute macro removes the item; a failing derive keeps it.

#[kestrow_derive::make_ule(A, B)]
struct Gone {
    a: u8,
}

#[kestrow_derive::make_varule]
struct AlsoGone<'a> {
    a: std::borrow::Cow<'a, str>,
}

#[derive(kestrow_derive::ULE)]
struct Kept {
    a: u8,
}

#[derive(kestrow_derive::VarULE)]
struct AlsoKept {
    a: u8,
}

// Used from another module: the compiler does not report unresolved names in
// the module where a macro call failed.
mod uses {
    pub fn all() {
        let _: Option<super::Gone> = None;
        let _: Option<super::AlsoGone<'static>> = None;
        let _ = super::Kept { a: 1 };
        let _ = super::AlsoKept { a: 1 };
    }
}

fn main() {
    uses::all();
}
