// #[derive(VarULE)] on a user's struct, and the VarULE impl of a make_varule
// companion, which names its layout once in a VarRecord impl.
#pragma once

#include "base/optional.h"
#include "syntax/item.h"
#include "ule/derive.h"

namespace kestrow::varule {

// A make_varule companion's layout: the `Tail` type of the runtime that
// follows the fixed-size fields, the names of all fields in the order they
// are stored and, for a tail the runtime's lists of fields do not check,
// the tail's check written out: statements ending in the result of checking
// `last_field_bytes`.
struct VarTail {
    TokenStream type;
    TokenStream names;
    Optional<TokenStream> written_check;
};

TokenStream derive_impl(const Item& item);

TokenStream record_impl(const Item& companion, const VarTail& tail);

}  // namespace kestrow::varule
