// #[make_ule] on a struct: a packed companion of the fields' ULE types.
#pragma once

#include "syntax/error.h"
#include "syntax/item.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_ule {

// The where clause of every impl naming the companion: for each field of a
// type the tokens cannot judge, that it has an unaligned form. Written
// higher-ranked, the compiler takes a bound that fails for a fact to assume
// rather than an error, so a type without a form is reported at its field
// (by the check the generator puts first), not in every impl; the derived
// PartialEq and Eq then add one error each. Bounding the forms' Eq too would
// leave the first error alone, but costs `cargo check` of a crate of nested
// companions 19% more instructions where this costs 10.5%
// (scripts/bench-field-bounds.sh). Empty when every field is of a plain
// primitive type.
TokenStream field_bounds(const Fields& fields);

// The struct's AsULE impl, the companion struct, its ULE impl, and ordering
// and hashing as asked, or the error of the first failing check: an empty
// struct, or a field whose data is kept elsewhere (`String`, `Vec<T>`,
// `Box<T>`, `Cow<T>`, a reference).
Result<TokenStream> make_ule_struct_impl(const TokenTree& name, const TokenTree& ule_name,
                                         const Item& item, const Fields& fields,
                                         const utils::KestRowAttrs& attrs);

}  // namespace kestrow::make_ule
