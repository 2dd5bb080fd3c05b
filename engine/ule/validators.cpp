#include "syntax/template.h"
#include "ule/derive.h"

namespace kestrow::ule {

namespace {

// The runtime's tuples of fields hold this many types at most.
constexpr size_t kTupleFields = 12;

// `<T as Field>::ULE`, whose outer tokens carry T's span: a T that is not
// `ULE` is reported there, at the field, rather than at the macro.
void append_checked(TokenStream& out, const TokenStream& ty) {
    static const Template path{"as ::kestrow::__kestrow_internal_reexport::Field"};
    const SpanRange at = SpanRange::of(ty);
    out.push_back(TokenTree::punct_token('<', Spacing::Alone, at.first));
    append(out, ty);
    path.expand_into(out);
    out.push_back(TokenTree::punct_token('>', Spacing::Joint, at.last));
    out.push_back(TokenTree::punct_token(':', Spacing::Joint, at.last));
    out.push_back(TokenTree::punct_token(':', Spacing::Alone, at.last));
    out.push_back(TokenTree::ident("ULE", at.last));
}

// `(A, B, ...,)` of fields [begin, end): a one-field tuple keeps its comma.
TokenTree tuple_of(const Vec<utils::FieldInfo>& fields, size_t begin, size_t end, bool as_written) {
    static const TokenTree comma = TokenTree::punct_token(',');
    TokenStream types;
    for (size_t i = begin; i < end; ++i) {
        const TokenStream& ty = fields[i].field->ty.tokens;
        if (as_written) {
            append(types, ty);
        } else {
            append_checked(types, ty);
        }
        types.push_back(comma);
    }
    return TokenTree::group(Delimiter::Parenthesis, kestrow::move(types));
}

}  // namespace

TokenStream field_list(const Vec<utils::FieldInfo>& fields, FieldTypes types) {
    const bool as_written = types == FieldTypes::KnownULE;
    static const Template more{"::kestrow::__kestrow_internal_reexport::More<$head, $tail>"};
    const size_t tail_begin =
        fields.size() <= kTupleFields ? 0 : (fields.size() - 1) / kTupleFields * kTupleFields;
    TokenStream list;
    list.push_back(tuple_of(fields, tail_begin, fields.size(), as_written));
    for (size_t begin = tail_begin; begin > 0; begin -= kTupleFields) {
        TokenTree head = tuple_of(fields, begin - kTupleFields, begin, as_written);
        list = more.expand({{"head", head}, {"tail", kestrow::move(list)}});
    }
    return list;
}

}  // namespace kestrow::ule
