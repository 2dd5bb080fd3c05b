// #[make_ule(Name)]: the checks every item goes through, the dispatch to the
// struct or enum generator, and the impls both kinds share.
#include "make_ule/make_ule.h"

#include "base/move.h"
#include "make_ule/enum_impl.h"
#include "make_ule/struct_impl.h"
#include "syntax/error.h"
#include "syntax/template.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_ule {

namespace {

TokenStream kest_map_kv_impl(const TokenTree& name, const TokenTree& ule_name,
                             const TokenStream& bounds) {
    static const Template tmpl{R"(
        impl<'a> ::kestrow::maps::KestMapKV<'a> for $name $bounds {
            type Container = ::kestrow::KestRow<'a, $name>;
            type Slice = ::kestrow::KestSlice<$name>;
            type GetType = $ule_name;
            type OwnedType = $name;
        }
    )"};
    return tmpl.expand({{"name", name}, {"ule_name", ule_name}, {"bounds", bounds}});
}

// A companion prints as the user's value it converts to.
TokenStream debug_impl(const TokenTree& name, const TokenTree& ule_name,
                       const TokenStream& bounds) {
    static const Template tmpl{R"(
        impl ::core::fmt::Debug for $ule_name $bounds {
            fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
                let this = <$name as ::kestrow::ule::AsULE>::from_unaligned(*self);
                <$name as ::core::fmt::Debug>::fmt(&this, f)
            }
        }
    )"};
    return tmpl.expand({{"name", name}, {"ule_name", ule_name}, {"bounds", bounds}});
}

}  // namespace

TokenStream make_ule_impl(TokenTree ule_name, Item item) {
    if (!item.generics.params.empty()) {
        return Error("#[make_ule] must be applied to a struct without any generics",
                     item.generics.span())
            .to_compile_error();
    }
    // The whole item as written, before its helper attributes are taken off.
    const SpanRange item_span = item.span();
    auto attrs = utils::extract_attributes_common(item.attrs, item_span, false);
    if (!attrs) return attrs.error().to_compile_error();

    Result<TokenStream> generated = TokenStream{};
    const utils::FieldBounds bounds =
        item.kind == Item::Kind::Struct ? field_bounds(item.fields) : utils::FieldBounds{};
    switch (item.kind) {
        case Item::Kind::Struct:
            generated =
                make_ule_struct_impl(item.ident, ule_name, item, item.fields, *attrs, bounds);
            break;
        case Item::Kind::Enum:
            generated = make_ule_enum_impl(item.ident, ule_name, item, item.variants, *attrs);
            break;
        case Item::Kind::Union:
            return Error("#[make_ule] must be applied to a struct", item.span()).to_compile_error();
    }

    // The item stays defined, but none of the impls that would name its
    // missing companion: each would only repeat the error.
    TokenStream out = item.to_tokens();
    if (!generated) {
        append(out, generated.error().to_compile_error());
        return out;
    }
    append(out, kestrow::move(generated).value());
    const TokenStream& where = bounds.where_clause;
    if (attrs->derive_debug) append(out, debug_impl(item.ident, ule_name, where));
    if (!attrs->skip_kest_map_kv) append(out, kest_map_kv_impl(item.ident, ule_name, where));
    return out;
}

}  // namespace kestrow::make_ule
