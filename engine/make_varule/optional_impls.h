// The companion's comparison, map, serde, debug, owned-conversion and hash
// implementations, as the item's helper attributes ask, in output order.
#pragma once

#include "syntax/item.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_varule {

TokenStream make_optional_impls(const TokenTree& name, const TokenTree& ule_name,
                                const utils::KestRowAttrs& attrs);

}  // namespace kestrow::make_varule
