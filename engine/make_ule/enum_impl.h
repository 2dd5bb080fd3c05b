// #[make_ule] on a #[repr(u8)] enum: a one-byte companion whose valid values
// are exactly the enum's discriminants.
#pragma once

#include <stdint.h>

#include "base/optional.h"
#include "syntax/error.h"
#include "syntax/item.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_ule {

// The companion struct, its ULE impl, the enum's AsULE impl and
// `new_from_u8`, or the error of the first failing check.
Result<TokenStream> make_ule_enum_impl(const TokenTree& name, const TokenTree& ule_name,
                                       const Item& item, const Vec<Variant>& variants,
                                       const utils::KestRowAttrs& attrs);

// The value of a discriminant written as one integer literal in any radix,
// with or without suffix; absent for anything else, negatives and values of
// 2^64 or more included.
Optional<uint64_t> get_expr_int(const TokenStream& expr);

}  // namespace kestrow::make_ule
