// #[make_ule(Name)] on structs and #[repr(u8)] enums.
#pragma once

#include "syntax/item.h"

namespace kestrow::make_ule {

TokenStream make_ule_impl(TokenTree ule_name, Item item);

}  // namespace kestrow::make_ule
