// #[derive(VarULE)]; make_varule runs it with a tail validator of its own:
// statements ending in the result of checking `last_field_bytes`.
#pragma once

#include "base/optional.h"
#include "syntax/item.h"
#include "ule/derive.h"

namespace kestrow::varule {

TokenStream derive_impl(const Item& item, Optional<TokenStream> custom_validator,
                        ule::FieldTypes types = ule::FieldTypes::Users);

}  // namespace kestrow::varule
