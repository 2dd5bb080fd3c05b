// Serialize asked of a make_varule struct with a `String` field: the error at
// the field names serde; the compiler's, at the struct, follows.

#[kestrow::make_varule(TagULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug, serde::Serialize, serde::Deserialize)]
#[kestrow::skip_derive(Ord)]
#[kestrow::derive(Serialize, Deserialize)]
pub struct Tag {
    pub id: u16,
    pub label: String,
}

fn main() {}
