// In an array's length there is no alias to take the call: it is refused.
#[allow(unused_macros)]
macro_rules! four {
    () => {
        4
    };
}

#[kestrow::make_ule(WordsULE)]
#[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Words {
    pub bytes: [u8; four!()],
}

fn main() {}
