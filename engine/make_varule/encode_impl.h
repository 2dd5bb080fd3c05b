// EncodeAsVarULE<Companion> for the user's struct and for references to it.
#pragma once

#include "base/optional.h"
#include "base/vec.h"
#include "make_varule/unsized_fields.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

// `lt_bound` is `< 'a >` for a struct with a lifetime, absent otherwise.
TokenStream make_encode_impl(const Vec<utils::FieldInfo>& sized_fields,
                             const UnsizedFields& unsized_fields, const TokenTree& name,
                             const TokenTree& ule_name, const Optional<TokenStream>& lt_bound);

}  // namespace kestrow::make_varule
