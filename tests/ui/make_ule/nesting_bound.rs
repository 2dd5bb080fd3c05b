// A field type one level below the parser's nesting bound parses, but its
// companion field `<T as AsULE>::ULE` is one level deeper and does not: a
// compile error inside the expansion, so the struct stays. One level more and
// the struct itself does not parse, so it goes.

#[kestrow_derive::make_ule(AtTheBoundULE)]
#[kestrow::skip_derive(KestMapKV)]
struct AtTheBound {
    a:
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        u8,
}

#[kestrow_derive::make_ule(PastTheBoundULE)]
struct PastTheBound {
    a:
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const *const
        u8,
}

// The name is free again.
struct PastTheBound;

// Used from another module: the compiler does not report unresolved names in
// the module where a macro call failed.
mod uses {
    pub fn all(_: Option<super::AtTheBound>, _: super::PastTheBound) {}
}

fn main() {
    uses::all(None, PastTheBound);
}
