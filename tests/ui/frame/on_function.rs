// On something that is not a struct, enum or union the item's parse error
// is reported alone: the argument, good or bad, is never looked at.

#[kestrow_derive::make_varule(X)]
fn f() {}

#[kestrow_derive::make_ule(Y)]
impl Clone for Plain {
    fn clone(&self) -> Self {
        Plain
    }
}

struct Plain;

#[kestrow_derive::make_ule(A, B)]
const C: u8 = 0;

mod uses {
    pub fn all() {
        super::f();
    }
}

fn main() {
    uses::all();
}
