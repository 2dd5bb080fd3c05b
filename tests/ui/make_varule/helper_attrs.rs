// Bad kestrow:: helper attributes, on the item and on fields.

#[kestrow_derive::make_varule(UnknownDeriveULE)]
#[kestrow::derive(Debug, Clone)]
struct UnknownDerive {
    s: String,
}

#[kestrow_derive::make_varule(UnknownSkipULE)]
#[kestrow::skip_derive(Hash)]
struct UnknownSkip {
    s: String,
}

#[kestrow_derive::make_varule(UnknownAttrULE)]
#[kestrow::varule(X)]
struct UnknownAttr {
    s: String,
}

#[kestrow_derive::make_varule(TwoFormatsULE)]
#[kestrow::format(kestrow::vecs::Index16)]
#[kestrow::format(kestrow::vecs::Index32)]
struct TwoFormats {
    s: String,
    v: Vec<u8>,
}

#[kestrow_derive::make_varule(BareDeriveULE)]
#[kestrow::derive]
struct BareDerive {
    s: String,
}

#[kestrow_derive::make_varule(TwoVarulesULE)]
struct TwoVarules {
    #[kestrow::varule(AULE, BULE)]
    f: Mine,
}

#[kestrow_derive::make_varule(SplitVarulesULE)]
struct SplitVarules {
    #[kestrow::varule(AULE)]
    #[kestrow::varule(BULE)]
    f: Mine,
}

#[kestrow_derive::make_varule(OtherFieldAttrULE)]
struct OtherFieldAttr {
    s: String,
    #[kestrow::derive(Debug)]
    n: u32,
}

#[kestrow_derive::make_varule(VaruleNotListULE)]
struct VaruleNotList {
    #[kestrow::varule = "AULE"]
    f: Mine,
}

fn main() {}
