// #[make_varule(Name)]: checks the struct, splits its fields into fixed-size
// and variable-size ones, writes the companion and assembles every impl in
// output order. An up-front check that fails returns its error alone, which
// removes the struct from the compilation.
#include "make_varule/make_varule.h"

#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"
#include "make_varule/companion.h"
#include "make_varule/encode_impl.h"
#include "make_varule/field_checks.h"
#include "make_varule/kest_from_impl.h"
#include "make_varule/lazy_impl.h"
#include "make_varule/optional_impls.h"
#include "make_varule/unsized_fields.h"
#include "syntax/error.h"
#include "syntax/parser.h"
#include "syntax/template.h"
#include "ule/derive.h"
#include "utils/field_info.h"
#include "utils/kestrow_attrs.h"
#include "utils/repr_info.h"
#include "varule/derive.h"

namespace kestrow::make_varule {

namespace {

Optional<Error> check_generics(const Generics& generics) {
    size_t lifetimes = 0;
    for (const auto& p : generics.params) {
        if (p.kind == GenericParam::Kind::Lifetime) ++lifetimes;
    }
    if (generics.has(GenericParam::Kind::Type) || generics.has(GenericParam::Kind::Const) ||
        lifetimes > 1) {
        return Error(
            "#[make_varule] must be applied to a struct without any type or const parameters and "
            "at most one lifetime",
            generics.span());
    }
    return nullopt;
}

const GenericParam* lifetime_param(const Generics& generics) {
    for (const auto& p : generics.params) {
        if (p.kind == GenericParam::Kind::Lifetime) return &p;
    }
    return nullptr;
}

// The struct's fields, split by classification.
struct FieldSplit {
    Vec<utils::FieldInfo> sized;
    Vec<UnsizedField> unsized;
};

Result<FieldSplit> split_fields(const Fields& fields,
                                const Vec<Optional<TokenTree>>& varule_idents) {
    FieldSplit split;
    String last_message;
    for (size_t i = 0; i < fields.list.size(); ++i) {
        const Field& field = fields.list[i];
        auto unsized = UnsizedField::make(field, i, varule_idents[i]);
        if (unsized.ok()) {
            if (auto error = check_slice_element(unsized.value())) return *error;
            split.unsized.push_back(kestrow::move(unsized).value());
        } else {
            if (auto error = check_written_as_path(field, unsized.message().view())) return *error;
            if (auto error = check_map_field(field, unsized.message().view())) return *error;
            split.sized.push_back(utils::FieldInfo::new_for_field(field, i));
            last_message = unsized.message();
        }
    }
    // With no variable-size field, the last field's reason for not being one
    // is the most useful thing to say.
    if (split.unsized.empty()) return Error(last_message, fields.list.back().span);

    const utils::FieldInfo& first = split.unsized.front().field;
    bool at_end = first.index == fields.list.size() - split.unsized.size();
    if (!at_end && !first.field->is_named()) {
        return Error(
            "#[make_varule] requires its unsized fields to be at the end for tuple structs",
            first.field->span);
    }
    return split;
}

// The fixed-size fields are stored as their unaligned forms, a slice's
// elements as they are written.
utils::FieldBounds field_bounds(const Vec<utils::FieldInfo>& sized, const UnsizedFields& unsized) {
    utils::FieldBounds out;
    for (const auto& info : sized) out.add_unaligned_form(info.field->ty);
    for (const auto& field : unsized.fields()) {
        const OwnULETy* own = field.kind.own();
        if (own && own->kind == OwnULETy::Kind::Slice) out.add_ule(*own->elem);
    }
    return out;
}

TokenStream companion_struct(const Companion& c) {
    const Item& item = c.input;
    const TokenTree& ule_name = c.ule_name;
    const Vec<utils::FieldInfo>& sized = c.sized;
    const UnsizedFields& unsized = c.unsized;
    auto pieces = ule::make_ule_fields(sized);
    static const Template tail{"$docs $vis $setter $ty"};
    auto tdocs = unsized.varule_docs();
    auto tvis = unsized.varule_vis();
    auto tsetter = unsized.varule_setter();
    auto tty = unsized.varule_ty();
    pieces.push_back(
        tail.expand({{"docs", tdocs}, {"vis", tvis}, {"setter", tsetter}, {"ty", tty}}));

    auto fields = utils::wrap_field_inits(kestrow::move(pieces), item.fields);
    auto semi = utils::semi_for(item.fields);
    // Counted over the user's fields: two variable-size fields alone still
    // make a packed companion.
    auto repr = utils::repr_for(item.fields);
    Str name = item.ident.text.view();
    auto doc = string_literal("[`VarULE`](kestrow::ule::VarULE) type for [`" + name + "`]. See [`" +
                              name + "`] for documentation.");
    // A where clause stands before named fields and after unnamed ones.
    static const Template companion{R"(
        #[repr($repr)]
        #[doc = $doc]
        #[allow(missing_docs)]
        $vis struct $ule_name $named_bounds $fields $tuple_bounds $semi
    )"};
    const bool named = item.fields.kind == Fields::Kind::Named;
    return companion.expand({{"repr", repr},
                             {"doc", doc},
                             {"vis", item.vis.tokens},
                             {"ule_name", ule_name},
                             {"named_bounds", named ? c.bounds : TokenStream{}},
                             {"fields", kestrow::move(fields)},
                             {"tuple_bounds", named ? TokenStream{} : c.bounds},
                             {"semi", semi}});
}

}  // namespace

TokenStream make_varule_impl(TokenTree ule_name, Item item) {
    const SpanRange item_span = item.span();

    if (auto error = check_generics(item.generics)) return error->to_compile_error();
    auto attrs = utils::extract_attributes_common(item.attrs, item_span, true);
    if (!attrs) return attrs.error().to_compile_error();

    const GenericParam* lt_param = lifetime_param(item.generics);
    if (lt_param && lt_param->has_colon) {
        return Error("#[make_varule] must be applied to a struct without lifetime bounds",
                     item.generics.span())
            .to_compile_error();
    }
    if (item.kind != Item::Kind::Struct) {
        return Error("#[make_varule] must be applied to a struct", item_span).to_compile_error();
    }
    if (item.fields.empty()) {
        return Error("#[make_varule] must be applied to a struct with at least one field",
                     item_span)
            .to_compile_error();
    }

    // Every field loses its helper attributes before any is classified.
    Vec<Optional<TokenTree>> varule_idents;
    for (Field& field : item.fields.list) {
        auto ident = utils::extract_field_attributes(field.attrs);
        if (!ident) return ident.error().to_compile_error();
        varule_idents.push_back(kestrow::move(ident).value());
    }

    // From here on the item is only read: the field descriptions borrow it.
    const Item& input = item;
    auto split = split_fields(input.fields, varule_idents);
    if (!split) return split.error().to_compile_error();
    const Vec<utils::FieldInfo>& sized = split->sized;
    auto made = UnsizedFields::make(kestrow::move(split->unsized), attrs->format);
    if (!made) return made.error().to_compile_error();
    const UnsizedFields& unsized = *made;
    // Reported with the rest of the output, whose own error at the struct
    // it comes before.
    Optional<Error> borrow_error = check_borrows_back(unsized.fields(), *attrs);

    utils::FieldBounds bounds = field_bounds(sized, unsized);
    Companion c{input,   ule_name, sized,
                unsized, *attrs,   item_span,
                nullopt, nullopt,  kestrow::move(bounds.where_clause)};
    if (lt_param) {
        c.lt = lt_param->name;
        static const Template bound{"< $lt >"};
        c.lt_bound = bound.expand({{"lt", *c.lt}});
    }

    auto companion_tokens = companion_struct(c);
    // The companion wraps each fixed-size type one level deeper than the user
    // wrote it, so a type at the parser's nesting bound fails here: that is the
    // user's error, not an invariant.
    auto companion = parse_item(companion_tokens);
    if (!companion) return companion.error().to_compile_error();

    TokenStream out = input.to_tokens();
    append(out, kestrow::move(bounds.checks));
    append(out, companion->to_tokens());
    if (auto getters = unsized.maybe_getters()) {
        static const Template getters_impl{"impl $ule_name $bounds { $getters }"};
        getters_impl.expand_into(
            out, {{"ule_name", ule_name}, {"bounds", c.bounds}, {"getters", *getters}});
    }
    append(out, make_encode_impl(c));
    append(out, make_kest_from_impls(c));
    append(out, varule::record_impl(*companion, unsized.tail(sized)));
    if (attrs->derive_lazy) append(out, make_lazy_impl(c));
    // In expression position a lifetime is named, even as `'_`.
    static const Template with_lifetime{"$name < '_ >"};
    const TokenStream name_ty =
        c.lt ? with_lifetime.expand({{"name", input.ident}}) : TokenStream{input.ident};
    append(out, make_optional_impls(name_ty, ule_name, *attrs, c.bounds));
    if (borrow_error) append(out, borrow_error->to_compile_error());
    return out;
}

}  // namespace kestrow::make_varule
