// #[derive(VarULE)]; make_varule runs it with a tail validator of its own.
#pragma once

#include "base/optional.h"
#include "syntax/item.h"

namespace kestrow::varule {

TokenStream derive_impl(const Item& item, Optional<TokenStream> custom_validator);

}  // namespace kestrow::varule
