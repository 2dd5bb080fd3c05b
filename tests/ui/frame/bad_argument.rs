// The argument must be exactly one identifier; when it is not, the error is
// all that is left of the item.

#[kestrow_derive::make_ule]
struct NoParens {
    a: u8,
}

#[kestrow_derive::make_ule()]
struct Empty {
    a: u8,
}

#[kestrow_derive::make_ule(A, B)]
struct Two {
    a: u8,
}

#[kestrow_derive::make_varule(1)]
struct Literal {
    a: u8,
}

#[kestrow_derive::make_varule(a::B)]
struct Path {
    a: u8,
}

#[kestrow_derive::make_ule(struct)]
struct Keyword {
    a: u8,
}

fn main() {}
