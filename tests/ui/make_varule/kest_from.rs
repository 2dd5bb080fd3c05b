// Fields that could all borrow need a lifetime to borrow for. The error stands inside
// an otherwise complete expansion: the struct and its companion stay defined.

#[kestrow_derive::make_varule(StaticRefULE)]
#[kestrow::skip_derive(Ord)]
pub struct StaticRef {
    pub n: u32,
    pub s: &'static str,
}

fn main() {
    let value = StaticRef { n: 1, s: "still defined" };
    let _: Box<StaticRefULE> = kestrow::ule::encode_varule_to_box(&value);
}
