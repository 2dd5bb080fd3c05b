// KestFrom<'a, Companion> for the user's struct, and From<&'a Companion>.
#pragma once

#include "base/optional.h"
#include "base/vec.h"
#include "make_varule/unsized_fields.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

// Nothing when some field cannot borrow; a compile error at `item_span`
// when all can but the struct has no lifetime `lt`.
TokenStream make_kest_from_impls(const Vec<utils::FieldInfo>& sized_fields,
                                  const UnsizedFields& unsized_fields, const Fields& input_fields,
                                  const TokenTree& name, const TokenTree& ule_name,
                                  const Optional<TokenStream>& lt, SpanRange item_span,
                                  bool skip_from);

}  // namespace kestrow::make_varule
