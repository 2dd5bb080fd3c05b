// #[derive(ULE)], and the field lists and companion fields other
// generators reuse.
#pragma once

#include "base/vec.h"
#include "syntax/item.h"
#include "utils/field_info.h"

namespace kestrow::ule {

// Whether the fields' types are `ULE` by construction (the companion's
// `<T as AsULE>::ULE`), or are the user's, to be checked at each type.
enum class FieldTypes { KnownULE, Users };

TokenStream derive_impl(const Item& item, FieldTypes types = FieldTypes::Users);

// The fields' types as the runtime's list of a record's fields (its
// `Fields`): a tuple of them, or `More` of tuples for longer records. The
// user's types go through `Field`, which reports one that is not `ULE` once,
// at the type.
TokenStream field_list(const Vec<utils::FieldInfo>& fields, FieldTypes types);
// The same lists of any types, and the values of such a list, nested alike.
TokenStream type_list(const Vec<TokenStream>& types);
// The fields' names as the user wrote them (a tuple field's position), each a
// string literal followed by a comma: the table faults name a field by.
void append_field_names(TokenStream& out, const Vec<utils::FieldInfo>& fields);
TokenStream value_list(const Vec<TokenStream>& values);

// One `vis setter <T as kestrow::ule::AsULE>::ULE` per field.
Vec<TokenStream> make_ule_fields(const Vec<utils::FieldInfo>& fields);

}  // namespace kestrow::ule
