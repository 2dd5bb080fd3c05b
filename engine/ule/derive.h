// #[derive(ULE)], and the field validators and companion fields other
// generators reuse.
#pragma once

#include "base/vec.h"
#include "syntax/item.h"
#include "utils/field_info.h"

namespace kestrow::ule {

TokenStream derive_impl(const Item& item);

// The checks of the fields of one record held in a local `bytes`.
struct Validators {
    TokenStream lets;             // the fields' offsets, to declare first
    TokenStream checks;           // statements: each field in turn, returning its error
    TokenStream all_valid;        // an expression: whether every field is valid
    TokenStream any_bytes_valid;  // a constant expression: whether no field needs a check
    TokenTree last_offset;        // where the last field ends
};
Validators generate_ule_validators(const Vec<utils::FieldInfo>& fields);

// One `vis setter <T as kestrow::ule::AsULE>::ULE` per field.
Vec<TokenStream> make_ule_fields(const Vec<utils::FieldInfo>& fields);

}  // namespace kestrow::ule
