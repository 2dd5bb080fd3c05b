// A fixed-size field type one level below the parser's nesting bound parses,
// but its companion field `<T as AsULE>::ULE` is one level deeper and does
// not: the error is all that is left of the struct.

#[kestrow_derive::make_varule(AtTheBoundULE)]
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
    s: String,
}

// The name is free again.
struct AtTheBound;

fn main() {
    let _ = AtTheBound;
}
