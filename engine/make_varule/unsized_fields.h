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

    // Statements that read every field once, for the encoder's two methods
    // to use after them.
    TokenStream encode_reads() const;
    // `(value_0, value_1, ...)`: the fields' reads, for the runtime's encoder.
    TokenStream readings() const;
    // Past the runtime's lists (`!in_runtime()`), the tail's encoded length,
    // a `usize` expression over the reads, and the statements that write it
    // from the reads into `out`, panicking unless `out` is exactly as long.
    TokenStream encode_len() const;
    TokenStream encode_write(const TokenStream& out) const;
    // Appends the KestFrom initialiser of every field, borrowing from `other`.
    void push_kest_from_setters(const TokenStream& lt, Vec<TokenStream>& inits) const;
    // Whether the runtime's functions over lists of fields take these: one
    // field, or several up to the runtime's longest list.
    bool in_runtime() const;
    // The companion's tail as the runtime's `Tail`, and the names of all the
    // record's fields, `sized` first, as they are stored.
    varule::VarTail tail(const Vec<utils::FieldInfo>& sized) const;

private:
    UnsizedFields(Vec<UnsizedField> fields, TokenStream format)
        : fields_(kestrow::move(fields)), format_(kestrow::move(format)) {}

    bool is_multi() const { return fields_.size() > 1; }
    // kestrow::ule::MultiFieldsULE :: < $n , $format >
    TokenStream multi_ty() const;
    // The encode_var_ule_len calls of all fields, comma-separated.
    TokenStream lengths() const;
    // `fn(&A, &B, ...)` of the fields' VarULE types: their list for the runtime.
    TokenStream var_types() const;
    // The tail's check past the runtime's lists, written out.
    TokenStream written_check() const;

    Vec<UnsizedField> fields_;
    TokenStream format_;
};

}  // namespace kestrow::make_varule
