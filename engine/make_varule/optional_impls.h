// The companion's comparison, map, serde, debug, owned-conversion and hash
// implementations, as the item's helper attributes ask, in output order.
#pragma once

#include "syntax/item.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_varule {

// `name` is the item's type as written in an expression: its name, with `<'_>`
// when it has a lifetime; `bounds` the companion's where clause, perhaps empty.
TokenStream make_optional_impls(const TokenStream& name, const TokenTree& ule_name,
                                const utils::KestRowAttrs& attrs, const TokenStream& bounds);

}  // namespace kestrow::make_varule
