// #[make_varule(Name)]: the unsized companion of a struct with variable-size fields.
#pragma once

#include "syntax/item.h"

namespace kestrow::make_varule {

TokenStream make_varule_impl(TokenTree ule_name, Item item);

}  // namespace kestrow::make_varule
