// The `kestrow::` helper attributes of make_ule and make_varule: found,
// removed, validated and condensed.
#pragma once

#include "base/optional.h"
#include "base/str.h"
#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/item.h"

namespace kestrow::utils {

struct KestRowAttrs {
    bool skip_kest_map_kv = false;
    bool skip_ord = false;
    bool skip_to_owned = false;
    bool skip_from = false;
    bool derive_serialize = false;
    bool derive_deserialize = false;
    bool derive_debug = false;
    bool derive_hash = false;
    bool derive_lazy = false;  // make_varule only: the lazily validated view
    Optional<TokenStream> format;
};

// Removes every `kestrow::name` attribute from `attrs` and returns them in order.
Vec<Attribute> extract_kestrow_attributes(Vec<Attribute>& attrs);

// Removes the `kestrow::name(...)` attributes and returns their identifiers.
Result<Vec<TokenTree>> extract_parenthetical_kestrow_attrs(Vec<Attribute>& attrs, Str name);

// Removes the `kestrow::name(...)` attributes and returns the tokens of the only one.
Result<Optional<TokenStream>> extract_single_tt_attr(Vec<Attribute>& attrs, Str name);

// A field's `#[kestrow::varule(Name)]`.
Result<Optional<TokenTree>> extract_field_attributes(Vec<Attribute>& attrs);

Result<KestRowAttrs> extract_attributes_common(Vec<Attribute>& attrs, SpanRange item_span,
                                               bool is_make_varule);

}  // namespace kestrow::utils
