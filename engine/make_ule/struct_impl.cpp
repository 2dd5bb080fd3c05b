#include "make_ule/struct_impl.h"

#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/parser.h"
#include "syntax/template.h"
#include "ule/derive.h"
#include "utils/field_info.h"
#include "utils/repr_info.h"

namespace kestrow::make_ule {

namespace {

using utils::FieldInfo;

TokenStream companion_struct(const TokenTree& name, const TokenTree& ule_name, const Item& item,
                             const Fields& fields, const Vec<FieldInfo>& infos,
                             const TokenStream& bounds) {
    // A where clause stands before named fields and after unnamed ones.
    static const Template tmpl{R"(
        #[repr($repr)]
        #[doc = $doc]
        #[allow(missing_docs)]
        $vis struct $ule_name $named_bounds $fields $tuple_bounds $semi
    )"};
    const bool named = fields.kind == Fields::Kind::Named;
    const TokenStream repr = utils::repr_for(fields);
    const TokenStream semi = utils::semi_for(fields);
    TokenStream body = utils::wrap_field_inits(ule::make_ule_fields(infos), fields);
    const TokenTree doc =
        string_literal("[`ULE`](kestrow::ule::ULE) type for [`" + name.text + "`]");
    return tmpl.expand({{"repr", repr},
                        {"doc", doc},
                        {"vis", item.vis.tokens},
                        {"ule_name", ule_name},
                        {"named_bounds", named ? bounds : TokenStream{}},
                        {"fields", kestrow::move(body)},
                        {"tuple_bounds", named ? TokenStream{} : bounds},
                        {"semi", semi}});
}

// The companion goes through the ULE derive like any user struct would. It
// wraps each field type one level deeper than the user wrote it, so a type at
// the parser's nesting bound fails to parse here: the user's error, reported
// as such, not a broken invariant.
Result<TokenStream> companion_ule_impl(const TokenStream& companion) {
    auto parsed = parse_item(companion);
    if (!parsed) return parsed.error();
    return ule::derive_impl(*parsed, ule::FieldTypes::KnownULE);
}

TokenStream as_ule_impl(const TokenTree& name, const TokenTree& ule_name, const Fields& fields,
                        const Vec<FieldInfo>& infos, const TokenStream& bounds) {
    static const Template to_named{
        "$field : <$ty as ::kestrow::ule::AsULE>::to_unaligned(self.$field)"};
    static const Template from_named{
        "$field : <$ty as ::kestrow::ule::AsULE>::from_unaligned(unaligned.$field)"};
    static const Template to_unnamed{"<$ty as ::kestrow::ule::AsULE>::to_unaligned(self.$i)"};
    static const Template from_unnamed{
        "<$ty as ::kestrow::ule::AsULE>::from_unaligned(unaligned.$i)"};
    Vec<TokenStream> to_entries;
    Vec<TokenStream> from_entries;
    for (const auto& info : infos) {
        const TokenStream& ty = info.field->ty.tokens;
        if (info.field->is_named()) {
            const TokenTree& field = *info.field->ident;
            to_entries.push_back(to_named.expand({{"field", field}, {"ty", ty}}));
            from_entries.push_back(from_named.expand({{"field", field}, {"ty", ty}}));
        } else {
            const TokenTree i = int_literal(info.index);
            to_entries.push_back(to_unnamed.expand({{"ty", ty}, {"i", i}}));
            from_entries.push_back(from_unnamed.expand({{"ty", ty}, {"i", i}}));
        }
    }
    static const Template tmpl{R"(
        impl ::kestrow::ule::AsULE for $name $bounds {
            type ULE = $ule_name;
            fn to_unaligned(self) -> Self::ULE {
                $ule_name $to_fields
            }
            fn from_unaligned(unaligned: Self::ULE) -> Self {
                Self $from_fields
            }
        }
    )"};
    TokenStream to_fields = utils::wrap_field_inits(kestrow::move(to_entries), fields);
    TokenStream from_fields = utils::wrap_field_inits(kestrow::move(from_entries), fields);
    return tmpl.expand({{"name", name},
                        {"ule_name", ule_name},
                        {"bounds", bounds},
                        {"to_fields", kestrow::move(to_fields)},
                        {"from_fields", kestrow::move(from_fields)}});
}

// The companion is a plain value: copied whole, and equal to another with
// the same bytes. Written out rather than derived, whose code is per field.
TokenStream value_impls(const TokenTree& ule_name, const TokenStream& bounds) {
    static const Template tmpl{R"(
        impl ::core::marker::Copy for $ule_name $bounds {}
        impl ::core::clone::Clone for $ule_name $bounds {
            #[inline]
            fn clone(&self) -> Self {
                *self
            }
        }
        impl ::core::cmp::PartialEq for $ule_name $bounds {
            #[inline]
            fn eq(&self, other: &Self) -> ::core::primitive::bool {
                ::kestrow::__kestrow_internal_reexport::ule_eq(self, other)
            }
        }
        impl ::core::cmp::Eq for $ule_name $bounds {}
    )"};
    return tmpl.expand({{"ule_name", ule_name}, {"bounds", bounds}});
}

// The companion orders as the user's values it converts back to.
TokenStream ord_impls(const TokenTree& name, const TokenTree& ule_name, const TokenStream& bounds) {
    static const Template tmpl{R"(
        impl ::core::cmp::PartialOrd for $ule_name $bounds {
            fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
                ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
            }
        }
        impl ::core::cmp::Ord for $ule_name $bounds {
            fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
                ::kestrow::__kestrow_internal_reexport::cmp_ule::<$name>(*self, *other)
            }
        }
    )"};
    return tmpl.expand({{"name", name}, {"ule_name", ule_name}, {"bounds", bounds}});
}

// Hashes the companion's raw bytes. The method names no type of the user's,
// which its parameter could hide.
TokenStream hash_impl(const TokenTree& ule_name, const TokenStream& bounds) {
    static const Template tmpl{R"(
        #[allow(clippy::derived_hash_with_manual_eq)]
        impl ::core::hash::Hash for $ule_name $bounds {
            fn hash<__H>(&self, state: &mut __H) where __H: ::core::hash::Hasher {
                ::core::hash::Hasher::write(state, <Self as ::kestrow::ule::ULE>::slice_as_bytes(&[*self]));
            }
        }
    )"};
    return tmpl.expand({{"ule_name", ule_name}, {"bounds", bounds}});
}

// The owned and borrowed forms of data kept elsewhere, which a field of a
// fixed-size companion cannot hold: references, and `String`, `Vec`, `Box`
// and `Cow` written bare or from `std` or `alloc`, alone or in an `Option`.
// Another crate's type of one of those names may well have an unaligned form,
// so it is left to the compiler.
bool is_variable_size(const Type& ty) {
    if (ty.kind == Type::Kind::Paren || ty.kind == Type::Kind::Group) {
        return is_variable_size(*ty.elem);
    }
    if (ty.kind == Type::Kind::Reference) return true;
    if (const Type* payload = utils::option_payload(ty)) return is_variable_size(*payload);
    const Path* path = ty.plain_path();
    if (!path || path->segments.empty()) return false;
    if (path->segments.size() > 1) {
        const TokenTree& root = path->segments.front().ident;
        if (!root.is_ident("std") && !root.is_ident("alloc")) return false;
    }
    const PathSegment& last = path->segments.back();
    const TokenTree& name = last.ident;
    if (name.is_ident("String")) return last.args == PathSegment::Args::None;
    return (name.is_ident("Vec") || name.is_ident("Box") || name.is_ident("Cow")) &&
           last.args == PathSegment::Args::AngleBracketed;
}

// A field a fixed-size companion cannot hold, at the first such field's
// type. Reported alone: the companion it would break is left out.
Optional<Error> check_fixed_size(const Fields& fields) {
    for (const Field& field : fields.list) {
        if (is_variable_size(field.ty)) {
            return Error("variable size: use #[kestrow::make_varule(..)]",
                         SpanRange::of(field.ty.tokens));
        }
    }
    return nullopt;
}

}  // namespace

utils::FieldBounds field_bounds(const Fields& fields) {
    utils::FieldBounds out;
    for (const Field& field : fields.list) out.add_unaligned_form(field.ty);
    return out;
}

Result<TokenStream> make_ule_struct_impl(const TokenTree& name, const TokenTree& ule_name,
                                         const Item& item, const Fields& fields,
                                         const utils::KestRowAttrs& attrs,
                                         const utils::FieldBounds& bounds) {
    if (fields.empty()) {
        return Error("#[make_ule] must be applied to a non-empty struct", item.span());
    }
    if (auto error = check_fixed_size(fields)) return *error;
    const auto infos = FieldInfo::make_list(fields.list);
    TokenStream companion =
        companion_struct(name, ule_name, item, fields, infos, bounds.where_clause);

    auto ule_impl = companion_ule_impl(companion);
    if (!ule_impl) return ule_impl.error();

    TokenStream out = bounds.checks;
    append(out, as_ule_impl(name, ule_name, fields, infos, bounds.where_clause));
    append(out, kestrow::move(companion));
    append(out, value_impls(ule_name, bounds.where_clause));
    append(out, kestrow::move(ule_impl).value());
    if (!attrs.skip_ord) append(out, ord_impls(name, ule_name, bounds.where_clause));
    if (attrs.derive_hash) append(out, hash_impl(ule_name, bounds.where_clause));
    return out;
}

}  // namespace kestrow::make_ule
