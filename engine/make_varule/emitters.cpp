// The code that touches the companion's variable-size tail. Field i of a
// multi-field tail is always addressed as position `i usize` with its own
// VarULE type, here and in the getters, so encoder, validator and getters
// agree on the layout. The encoder's length and write name the fields' reads
// (UnsizedField::read), never `self`, so both come from the same reference.
#include "make_varule/unsized_fields.h"
#include "syntax/template.h"

namespace kestrow::make_varule {

namespace {

TokenStream len_call(const UnsizedField& field) {
    static const TokenStream method{TokenTree::ident("encode_var_ule_len")};
    return field.encode_func(method, {});
}

// The runtime's checks and writes of the fields take this many at most;
// more are written out here one by one.
constexpr size_t kRuntimeFields = 12;

}  // namespace

bool UnsizedFields::in_runtime() const { return fields_.size() <= kRuntimeFields; }

TokenStream UnsizedFields::var_types() const {
    static const Template type{"fn ( $types )"};
    static const Template one{"& $vty ,"};
    TokenStream types;
    for (const auto& f : fields_) one.expand_into(types, {{"vty", f.kind.varule_ty()}});
    return type.expand({{"types", kestrow::move(types)}});
}

varule::VarTail UnsizedFields::tail(const Vec<utils::FieldInfo>& sized) const {
    static const Template in_fields{
        "::kestrow::__kestrow_internal_reexport::InFields < $multi , $types >"};
    varule::VarTail tail;
    if (!is_multi()) {
        // Called from the companion's own validator, the tail type's check is
        // inlined as a direct call is; through the runtime's generic one it
        // stayed a call.
        static const Template direct{
            "<$ty as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)"};
        tail.type = fields_[0].kind.varule_ty();
        tail.written_check = direct.expand({{"ty", tail.type}});
    } else if (in_runtime()) {
        tail.type = in_fields.expand({{"multi", multi_ty()}, {"types", var_types()}});
    } else {
        // Past the runtime's lists the faults' walk locates the index alone.
        tail.type = multi_ty();
        tail.written_check = written_check();
    }
    ule::append_field_names(tail.names, sized);
    Vec<utils::FieldInfo> infos;
    for (const auto& f : fields_) infos.push_back(f.field);
    ule::append_field_names(tail.names, infos);
    return tail;
}

TokenStream UnsizedFields::readings() const {
    TokenStream values;
    for (const auto& f : fields_) {
        values.push_back(f.reading());
        values.push_back(TokenTree::punct_token(','));
    }
    TokenStream out;
    out.push_back(TokenTree::group(Delimiter::Parenthesis, kestrow::move(values)));
    return out;
}

TokenStream UnsizedFields::lengths() const {
    TokenStream out;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) append(out, TokenTree::punct_token(','));
        append(out, len_call(fields_[i]));
    }
    return out;
}

TokenStream UnsizedFields::encode_reads() const {
    TokenStream out;
    for (const auto& f : fields_) append(out, f.read());
    return out;
}

TokenStream UnsizedFields::encode_len() const {
    static const Template multi_len{"$multi :: compute_encoded_len_for ( [ $lengths ] )"};
    auto multi = multi_ty();
    auto lens = lengths();
    return multi_len.expand({{"multi", multi}, {"lengths", lens}});
}

TokenStream UnsizedFields::encode_write(const TokenStream& out) const {
    static const Template multi_write{R"(
        let lengths = [ $lengths ] ;
        let mut multi = $multi :: new_from_lengths_partially_initialized ( lengths , $out ) ;
        unsafe { $set_fields }
    )"};
    static const Template set_field{"multi . set_field_at :: < $vty , $ety > ( $i , $reading ) ;"};
    TokenStream set_fields;
    for (size_t i = 0; i < fields_.size(); ++i) {
        auto ety = fields_[i].kind.encodeable_ty();
        auto vty = fields_[i].kind.varule_ty();
        auto index = int_literal(i, "usize");
        set_field.expand_into(
            set_fields,
            {{"vty", vty}, {"ety", ety}, {"i", index}, {"reading", fields_[i].reading()}});
    }
    auto multi = multi_ty();
    auto lens = lengths();
    return multi_write.expand({{"lengths", kestrow::move(lens)},
                               {"multi", multi},
                               {"out", out},
                               {"set_fields", kestrow::move(set_fields)}});
}

void UnsizedFields::push_kest_from_setters(const TokenStream& lt, Vec<TokenStream>& inits) const {
    // With one field the companion's tail has the input field's own name or
    // position; with several each field is reached through its getter.
    static const Template single{
        "$setter < $fty as :: kestrow :: __kestrow_internal_reexport :: KestFrom < $lt , $vty >> :: "
        "kest_from ( & other . $accessor )"};
    static const Template through_getter{
        "$setter < $fty as :: kestrow :: __kestrow_internal_reexport :: KestFrom < $lt , $vty >> :: "
        "kest_from ( & other . $getter ( ) )"};
    // An optional field's getter answers an `Option` of a reference already.
    static const Template through_optional_getter{
        "$setter ::core::option::Option::map ( other . $getter ( ) , < $pty as :: kestrow :: "
        "__kestrow_internal_reexport :: KestFrom < $lt , $pvty >> :: kest_from )"};
    for (const auto& f : fields_) {
        auto setter = f.field.setter();
        auto vty = f.kind.varule_ty();
        const TokenStream& fty = f.field.field->ty.tokens;
        if (is_multi() && f.kind.optional()) {
            auto getter = f.field.getter();
            auto pvty = f.kind.payload_varule_ty();
            inits.push_back(through_optional_getter.expand({{"setter", setter},
                                                            {"pty", f.kind.payload()->tokens},
                                                            {"lt", lt},
                                                            {"pvty", pvty},
                                                            {"getter", getter}}));
        } else if (!is_multi()) {
            inits.push_back(single.expand({{"setter", setter},
                                           {"fty", fty},
                                           {"lt", lt},
                                           {"vty", vty},
                                           {"accessor", f.field.accessor}}));
        } else {
            auto getter = f.field.getter();
            inits.push_back(through_getter.expand(
                {{"setter", setter}, {"fty", fty}, {"lt", lt}, {"vty", vty}, {"getter", getter}}));
        }
    }
}

TokenStream UnsizedFields::written_check() const {
    auto multi = multi_ty();
    static const Template validator{R"(
        let multi = $multi :: parse_bytes ( last_field_bytes ) ? ;
        unsafe { $checks }
        ::core::result::Result::Ok(())
    )"};
    static const Template check{"multi . validate_field :: < $vty > ( $i ) ? ;"};
    TokenStream checks;
    for (size_t i = 0; i < fields_.size(); ++i) {
        auto vty = fields_[i].kind.varule_ty();
        auto index = int_literal(i, "usize");
        check.expand_into(checks, {{"vty", vty}, {"i", index}});
    }
    return validator.expand({{"multi", multi}, {"checks", kestrow::move(checks)}});
}

}  // namespace kestrow::make_varule
