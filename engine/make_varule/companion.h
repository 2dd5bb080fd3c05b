// What every part of a make_varule expansion is written from: the user's
// struct, its companion's name, its fields split into the fixed-size ones
// and the variable-size tail, its lifetime and the options it was given.
#pragma once

#include "base/optional.h"
#include "base/vec.h"
#include "make_varule/unsized_fields.h"
#include "syntax/item.h"
#include "utils/field_info.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_varule {

struct Companion {
    const Item& input;          // the user's struct, helper attributes removed
    const TokenTree& ule_name;  // the companion's name
    const Vec<utils::FieldInfo>& sized;
    const UnsizedFields& unsized;
    const utils::KestRowAttrs& attrs;
    SpanRange item_span;             // the struct as the user wrote it
    Optional<TokenStream> lt;        // the struct's lifetime `'a`, if it has one
    Optional<TokenStream> lt_bound;  // `< 'a >` with it, absent otherwise
    // The where clause of the companion and of every impl naming it: that
    // the fields' types the tokens cannot judge are what the companion
    // stores them as. Empty when there is none.
    TokenStream bounds;
};

}  // namespace kestrow::make_varule
