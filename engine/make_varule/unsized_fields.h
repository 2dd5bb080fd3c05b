// The variable-size tail of a make_varule companion: one classified field, or
// several stored in a MultiFieldsULE behind an index, with the getters and
// the code that encodes, validates and lends that tail.
#pragma once

#include "base/move.h"
#include "base/optional.h"
#include "base/vec.h"
#include "make_varule/classified.h"
#include "make_varule/unsized_field_kind.h"
#include "syntax/error.h"
#include "syntax/item.h"
#include "utils/field_info.h"
#include "varule/derive.h"

namespace kestrow::make_varule {

struct UnsizedField {
    UnsizedFieldKind kind;
    utils::FieldInfo field;

    // `index` is the field's position among all fields of the struct.
    static Classified<UnsizedField> make(const Field& field, size_t index,
                                         Optional<TokenTree> varule_ident);

    struct Encodeable {
        TokenStream ty;     // the encodeable type
        TokenStream value;  // `&` of the field's value read from `self`
    };
    Encodeable encodeable_tokens() const;
    // The local the encoder reads the field into, once per method.
    TokenTree reading() const;
    // `let reading : & E = value ;`: the one read of the field. Its type may
    // be the user's own, whose `Deref` need not give the same value twice, so
    // the length and the bytes must both come from this one reference.
    TokenStream read() const;
    // `< E as kestrow::ule::EncodeAsVarULE < V >> :: method ( reading , args )`.
    TokenStream encode_func(const TokenStream& method, const TokenStream& args) const;
};

class UnsizedFields {
public:
    // `format` defaults to kestrow::vecs::Index16. No field at all is an
    // internal error: the caller has checked that there is one.
    static Result<UnsizedFields> make(Vec<UnsizedField> fields, Optional<TokenStream> format);

    const Vec<UnsizedField>& fields() const { return fields_; }
    const TokenStream& format() const { return format_; }

    // The companion's tail field: `docs vis setter ty`.
    TokenStream varule_ty() const;
    TokenStream varule_accessor() const;
    TokenStream varule_setter() const;
    TokenStream varule_vis() const;
    TokenStream varule_docs() const;

    bool has_kest_from() const;
    // For `impl Companion { ... }`: one getter per field when there are
    // several, and one for a single optional field, which reads it as an
    // `Option` of a reference; nothing for a single field of another kind.
    Optional<TokenStream> maybe_getters() const;

    // Statements that read every field once, for encode_len and encode_write
    // to use after them.
    TokenStream encode_reads() const;
    // The encoded length of the tail, a `usize` expression over the reads.
    TokenStream encode_len() const;
    // Statements that write the tail from the reads into `out`; they panic
    // unless `out` is exactly as long as the tail.
    TokenStream encode_write(const TokenStream& out) const;
    // Appends the KestFrom initialiser of every field, borrowing from `other`.
    void push_kest_from_setters(const TokenStream& lt, Vec<TokenStream>& inits) const;
    // The tail check handed to derive(VarULE); absent for a single field,
    // which its own VarULE type validates.
    Optional<TokenStream> varule_validator() const;
    // Whether the runtime's functions over lists of fields take these.
    bool in_runtime() const;
    // `fn(&A, &B, ...)` of the fields' VarULE types: their list for the runtime.
    TokenStream var_types() const;
    // The `Tail` the faults read these fields through, and the names of all
    // the record's fields, `sized` first, as they are stored.
    varule::VarTail locate_tail(const Vec<utils::FieldInfo>& sized) const;
    // `(value_0, value_1, ...)`: the fields' reads.
    TokenStream readings() const;

private:
    UnsizedFields(Vec<UnsizedField> fields, TokenStream format)
        : fields_(kestrow::move(fields)), format_(kestrow::move(format)) {}

    bool is_multi() const { return fields_.size() > 1; }
    // kestrow::ule::MultiFieldsULE :: < $n , $format >
    TokenStream multi_ty() const;
    // The encode_var_ule_len calls of all fields, comma-separated.
    TokenStream lengths() const;

    Vec<UnsizedField> fields_;
    TokenStream format_;
};

}  // namespace kestrow::make_varule
