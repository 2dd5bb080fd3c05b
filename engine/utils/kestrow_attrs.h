// The `kestrow::` helper attributes of make_ule and make_varule: found,
// removed, validated and condensed.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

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
    std::optional<TokenStream> format;
};

// Removes every `kestrow::name` attribute from `attrs` and returns them in order.
std::vector<Attribute> extract_kestrow_attributes(std::vector<Attribute>& attrs);

// Removes the `kestrow::name(...)` attributes and returns their identifiers.
Result<std::vector<TokenTree>> extract_parenthetical_kestrow_attrs(std::vector<Attribute>& attrs,
                                                                   std::string_view name);

// Removes the `kestrow::name(...)` attributes and returns the tokens of the only one.
Result<std::optional<TokenStream>> extract_single_tt_attr(std::vector<Attribute>& attrs,
                                                          std::string_view name);

// A field's `#[kestrow::varule(Name)]`.
Result<std::optional<TokenTree>> extract_field_attributes(std::vector<Attribute>& attrs);

Result<KestRowAttrs> extract_attributes_common(std::vector<Attribute>& attrs, SpanRange item_span,
                                               bool is_make_varule);

}  // namespace kestrow::utils
