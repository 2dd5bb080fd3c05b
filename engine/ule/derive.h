// #[derive(ULE)], and the field validators and companion fields other
// generators reuse.
#pragma once

#include "base/vec.h"
#include "syntax/item.h"
#include "utils/field_info.h"

namespace kestrow::ule {

TokenStream derive_impl(const Item& item);

struct Validators {
    TokenStream validators;
    TokenTree last_offset;
};
Validators generate_ule_validators(const Vec<utils::FieldInfo>& fields);

// One `vis setter <T as kestrow::ule::AsULE>::ULE` per field.
Vec<TokenStream> make_ule_fields(const Vec<utils::FieldInfo>& fields);

}  // namespace kestrow::ule
