// #[derive(VarULE)]; make_varule runs it with a tail validator of its own:
// statements ending in the result of checking `last_field_bytes`.
#pragma once

#include "base/optional.h"
#include "syntax/item.h"
#include "ule/derive.h"

namespace kestrow::varule {

// For the faults: what follows the fixed-size fields, a `Tail` type of the
// runtime, and the names of all fields in the order they are stored.
struct VarTail {
    TokenStream type;
    TokenStream names;
};

TokenStream derive_impl(const Item& item, Optional<TokenStream> custom_validator,
                        ule::FieldTypes types = ule::FieldTypes::Users,
                        Optional<VarTail> tail = nullopt);

}  // namespace kestrow::varule
