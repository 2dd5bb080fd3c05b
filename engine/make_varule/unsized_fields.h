// The variable-size tail of a make_varule companion: one classified field, or
// several stored in a MultiFieldsULE behind an index, with the getters and
// the code that encodes, validates and lends that tail.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "make_varule/classified.h"
#include "make_varule/unsized_field_kind.h"
#include "syntax/item.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

struct UnsizedField {
    UnsizedFieldKind kind;
    utils::FieldInfo field;

    // `index` is the field's position among all fields of the struct.
    static Classified<UnsizedField> make(const Field& field, std::size_t index,
                                         std::optional<TokenTree> varule_ident);

    // (encodeable type, `&` of the field's value read from `self`).
    std::pair<TokenStream, TokenStream> encodeable_tokens() const;
    // `< E as kestrow::ule::EncodeAsVarULE < V >> :: method ( value , args )`.
    TokenStream encode_func(const TokenStream& method, const TokenStream& args) const;
};

class UnsizedFields {
public:
    // `fields` must not be empty; `format` defaults to kestrow::vecs::Index16.
    UnsizedFields(std::vector<UnsizedField> fields, std::optional<TokenStream> format);

    const std::vector<UnsizedField>& fields() const { return fields_; }
    const TokenStream& format() const { return format_; }

    // The companion's tail field: `vis setter ty`.
    TokenStream varule_ty() const;
    TokenStream varule_accessor() const;
    TokenStream varule_setter() const;
    TokenStream varule_vis() const;

    bool has_zf() const;
    // One getter per field when there are several, for `impl Companion { ... }`.
    std::optional<TokenStream> maybe_multi_getters() const;

    // The encoded length of the tail, a `usize` expression.
    TokenStream encode_len() const;
    // Statements that write the tail into `out`, a slice exactly that long.
    TokenStream encode_write(const TokenStream& out) const;
    // Appends the KestFrom initialiser of every field, borrowing from `other`.
    void push_zf_setters(const TokenStream& lt, std::vector<TokenStream>& inits) const;
    // The tail check handed to derive(VarULE); absent for a single field,
    // which its own VarULE type validates.
    std::optional<TokenStream> varule_validator() const;

private:
    bool is_multi() const { return fields_.size() > 1; }
    // kestrow::ule::MultiFieldsULE :: < $n , $format >
    TokenStream multi_ty() const;
    // The encode_var_ule_len calls of all fields, comma-separated.
    TokenStream lengths() const;

    std::vector<UnsizedField> fields_;
    TokenStream format_;
};

}  // namespace kestrow::make_varule
