/*
 * Writes the parts of the companion that deal with its variable-size fields. A single field is
 * stored directly as its own VarULE type, while several are packed into one `MultiFieldsULE` and
 * found by their position in `fields_`. Type, accessor, setter, visibility and docs each make that
 * same distinction through `is_multi()`, so they have to change together. For encoding, `read()`
 * emits a local for each field and `encode_func()` emits calls that use it, so the `let` must
 * precede the calls in the generated code.
 */
#include "make_varule/unsized_fields.h"

#include "syntax/error.h"
#include "syntax/template.h"

namespace kestrow::make_varule {

// A field that cannot be classified is a failure with the kind's own message, and the caller
// decides what follows from it.
Classified<UnsizedField> UnsizedField::make(const Field& field, size_t index,
                                            Optional<TokenTree> varule_ident) {
    auto kind = UnsizedFieldKind::make(field.ty, kestrow::move(varule_ident));
    if (!kind.ok()) return Classified<UnsizedField>::failure(kind.message());
    return UnsizedField{kestrow::move(kind).value(), utils::FieldInfo::new_for_field(field, index)};
}

// Returns type and expression together because they are only valid as a pair: the second is a `&`
// of the first.
UnsizedField::Encodeable UnsizedField::encodeable_tokens() const {
    static const Template self_value{"self . $accessor"};
    auto value = self_value.expand({{"accessor", field.accessor}});
    return {kind.encodeable_ty(), kind.encodeable_value(value)};
}

// The field's index in the name keeps the locals of different fields apart, and both `read` and
// `encode_func` get the name from here.
TokenTree UnsizedField::reading() const {
    return utils::suffixed_ident("value", field.index, kCallSite);
}

// A `Cow<'a, str>` field gives a line of the form `let value_1 : & str = & * self . name ;`. For
// an `Option` the right side borrows a temporary, and binding it directly in the `let` is what
// keeps that temporary alive to the end of the block.
TokenStream UnsizedField::read() const {
    static const Template let{"let $reading : & $ety = $value ;"};
    auto [ety, value] = encodeable_tokens();
    return let.expand({{"reading", reading()}, {"ety", ety}, {"value", value}});
}

// Names the trait and both types in full, so the call does not depend on inference or on imports
// in the user's crate. Empty `args` leave a trailing comma, which Rust accepts.
TokenStream UnsizedField::encode_func(const TokenStream& method, const TokenStream& args) const {
    static const Template call{
        "< $ety as ::kestrow::ule::EncodeAsVarULE < $vty >> :: $method ( $reading , $args )"};
    auto ety = kind.encodeable_ty();
    auto vty = kind.varule_ty();
    return call.expand(
        {{"ety", ety}, {"vty", vty}, {"method", method}, {"reading", reading()}, {"args", args}});
}

Result<UnsizedFields> UnsizedFields::make(Vec<UnsizedField> fields, Optional<TokenStream> format) {
    // The other methods read `fields_[0]` without checking, and this is the test they rely on.
    if (fields.empty()) return Error::internal("Must have at least one unsized field");
    static const Template index16{"::kestrow::vecs::Index16"};
    return UnsizedFields(kestrow::move(fields), format ? kestrow::move(*format) : index16.expand());
}

TokenStream UnsizedFields::multi_ty() const {
    static const Template multi{"::kestrow::ule::MultiFieldsULE :: < $n , $format >"};
    // The count is part of the type, so three fields give a container with `n` of 3, and adding
    // one changes the companion's stored type.
    auto n = int_literal(fields_.size(), "usize");
    return multi.expand({{"n", n}, {"format", format_}});
}

TokenStream UnsizedFields::varule_ty() const {
    if (!is_multi()) return fields_[0].kind.varule_ty();
    return multi_ty();
}

// The shared container needs a name of its own in a struct with named fields; in a tuple struct it
// takes the place of the first variable-size field. `varule_setter` must pick the same one.
TokenStream UnsizedFields::varule_accessor() const {
    const auto& first = fields_[0].field;
    if (!is_multi() || !first.field->is_named()) return first.accessor;
    return TokenStream{TokenTree::ident("unsized_fields")};
}

TokenStream UnsizedFields::varule_setter() const {
    const auto& first = fields_[0].field;
    if (!is_multi() || !first.field->is_named()) return first.setter();
    static const Template unsized_fields{"unsized_fields :"};
    return unsized_fields.expand();
}

TokenStream UnsizedFields::varule_vis() const {
    // Several fields share one private container; their getters are public.
    if (is_multi()) return {};
    return fields_[0].field.field->vis.tokens;
}

TokenStream UnsizedFields::varule_docs() const {
    // Several fields' docs go to their getters.
    if (is_multi()) return {};
    return fields_[0].field.docs();
}

// One field that cannot be lent back rules out the whole struct: a `Cow` next to a `String` gives
// false.
bool UnsizedFields::has_kest_from() const {
    for (const auto& f : fields_) {
        if (!f.kind.has_kest_from()) return false;
    }
    return true;
}

Optional<TokenStream> UnsizedFields::maybe_getters() const {
    if (!is_multi()) {
        // A single plain field is itself the stored value and needs no getter. An optional one is
        // stored as `OptionVarULE`, so its getter turns that into an `Option` of a reference.
        if (!fields_[0].kind.optional()) return nullopt;
        static const Template single{R"(
            # [ doc = $doc ]
            pub fn $getter < 'a > ( & 'a self ) -> ::core::option::Option < & 'a $pty > {
                ::kestrow::ule::OptionVarULE::get ( & self . $acc )
            }
        )"};
        const UnsizedField& f = fields_[0];
        auto doc = string_literal("Read " + f.field.getter_doc_name() + ", if it holds a value");
        auto getter = f.field.getter();
        auto pty = f.kind.payload_varule_ty();
        return single.expand(
            {{"doc", doc}, {"getter", getter}, {"pty", pty}, {"acc", f.field.accessor}});
    }
    // The position and VarULE type must match what set_field_at and
    // validate_field use for the same field.
    // The user's docs of the field come first, a paragraph of their own.
    static const Template getter{R"(
        $docs
        # [ doc = $doc ]
        pub fn $getter < 'a > ( & 'a self ) -> & 'a $vty {
            unsafe { self . $acc . get_field :: < $vty > ( $i ) }
        }
    )"};
    static const Template optional_getter{R"(
        $docs
        # [ doc = $doc ]
        pub fn $getter < 'a > ( & 'a self ) -> ::core::option::Option < & 'a $pty > {
            ::kestrow::ule::OptionVarULE::get ( unsafe { self . $acc . get_field :: < $vty > ( $i ) } )
        }
    )"};
    static const Template paragraph_break{R"(# [ doc = "" ])"};
    auto acc = varule_accessor();
    TokenStream out;
    // `i` is the position in `fields_`, not `field.index`, since the container numbers just the
    // fields it holds.
    for (size_t i = 0; i < fields_.size(); ++i) {
        const auto& f = fields_[i];
        auto docs = f.field.docs();
        // The empty doc line separates the user's text from the generated sentence; without user
        // docs it is left out so that the getter's docs do not open with a blank line.
        if (!docs.empty()) append(docs, paragraph_break.expand());
        auto doc = string_literal("Access the VarULE type behind " + f.field.getter_doc_name());
        auto name = f.field.getter();
        auto vty = f.kind.varule_ty();
        // Differs from `vty` only for an optional field: with `Option<String>`, `vty` is
        // `OptionVarULE < str >`, which the container is read as, and `pty` is `str`, which the
        // caller receives.
        auto pty = f.kind.payload_varule_ty();
        auto index = int_literal(i, "usize");
        (f.kind.optional() ? optional_getter : getter)
            .expand_into(out, {{"docs", docs},
                               {"doc", doc},
                               {"getter", name},
                               {"vty", vty},
                               {"pty", pty},
                               {"acc", acc},
                               {"i", index}});
    }
    return out;
}

}  // namespace kestrow::make_varule
