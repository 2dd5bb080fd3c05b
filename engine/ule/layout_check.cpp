/*
 * Decides whether an item can be derived at all. check_layout goes through the layout attributes,
 * the generics, the kind and the fields in that order, and hands back the first error or nullopt.
 */
#include "ule/layout_check.h"

#include "base/string.h"
#include "utils/repr_info.h"

namespace kestrow::ule {

namespace {

// A where clause alone does not count: it has nothing to bind.
bool has_generic_params(const Generics& generics) {
    return generics.has(GenericParam::Kind::Type) || generics.has(GenericParam::Kind::Lifetime) ||
           generics.has(GenericParam::Kind::Const);
}

}  // namespace

Optional<Error> check_layout(const Item& item, Str macro) {
    if (!utils::ReprInfo::compute(item.attrs).cpacked_or_transparent()) {
        return Error(
            String(macro) + " must be applied to a #[repr(C, packed)] or #[repr(transparent)] type",
            item.span());
    }
    // This error underlines the generics alone, where the others cover the whole item.
    if (has_generic_params(item.generics)) {
        return Error(String(macro) + " must be applied to a struct without any generics",
                     item.generics.span());
    }
    if (item.kind != Item::Kind::Struct) {
        return Error(String(macro) + " must be applied to a struct", item.span());
    }
    // Reached by structs only, so an enum without variants is told it is not a struct.
    if (item.fields.empty()) {
        return Error(String(macro) + " must be applied to a non-empty struct", item.span());
    }
    return nullopt;
}

}  // namespace kestrow::ule
