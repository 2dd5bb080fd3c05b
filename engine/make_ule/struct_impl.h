// #[make_ule] on a struct: a packed companion of the fields' ULE types.
#pragma once

#include "syntax/error.h"
#include "syntax/item.h"
#include "utils/field_info.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_ule {

// The bounds of every item naming the companion, and their checks: for each
// field of a type the tokens cannot judge, that it has an unaligned form (see
// utils::FieldBounds). A type without one is reported at its field, first;
// the derived PartialEq and Eq then add one error each. Bounding the forms' Eq too would
// leave the first error alone, at a cost to every check of such a crate that it does
// not repay (BENCHMARKS.md, scripts/bench-field-bounds.sh).
utils::FieldBounds field_bounds(const Fields& fields);

// The fields' checks, the struct's AsULE impl, the companion struct, its ULE
// impl, and ordering and hashing as asked, all bounded by `bounds` (the
// fields' field_bounds), or the error of the first failing check: an empty
// struct, or a field whose data is kept elsewhere (`String`, `Vec<T>`,
// `Box<T>`, `Cow<T>`, a reference).
Result<TokenStream> make_ule_struct_impl(const TokenTree& name, const TokenTree& ule_name,
                                         const Item& item, const Fields& fields,
                                         const utils::KestRowAttrs& attrs,
                                         const utils::FieldBounds& bounds);

}  // namespace kestrow::make_ule
