#include "base/format.h"
#include "syntax/template.h"
#include "ule/derive.h"

namespace kestrow::ule {

namespace {

// The runtime's tuples of fields hold this many at most.
constexpr size_t kTupleFields = 12;

// `<T as Field>::ULE`, whose outer tokens carry T's span: a T that is not
// `ULE` is reported there, at the field, rather than at the macro.
TokenStream checked(const TokenStream& ty) {
    static const Template path{"as ::kestrow::__kestrow_internal_reexport::Field"};
    const SpanRange at = SpanRange::of(ty);
    TokenStream out;
    out.push_back(TokenTree::punct_token('<', Spacing::Alone, at.first));
    append(out, ty);
    path.expand_into(out);
    out.push_back(TokenTree::punct_token('>', Spacing::Joint, at.last));
    out.push_back(TokenTree::punct_token(':', Spacing::Joint, at.last));
    out.push_back(TokenTree::punct_token(':', Spacing::Alone, at.last));
    out.push_back(TokenTree::ident("ULE", at.last));
    return out;
}

// `(a, b, ...,)` of items [begin, end): a one-item tuple keeps its comma.
TokenTree tuple_of(const Vec<TokenStream>& items, size_t begin, size_t end) {
    static const TokenTree comma = TokenTree::punct_token(',');
    TokenStream inside;
    for (size_t i = begin; i < end; ++i) {
        append(inside, items[i]);
        inside.push_back(comma);
    }
    return TokenTree::group(Delimiter::Parenthesis, kestrow::move(inside));
}

// The items as one tuple, or as `more` of tuples of at most kTupleFields,
// the last holding what is left.
TokenStream chained(const Vec<TokenStream>& items, const Template& more) {
    const size_t n = items.size();
    const size_t tail_begin = n <= kTupleFields ? 0 : (n - 1) / kTupleFields * kTupleFields;
    TokenStream list;
    list.push_back(tuple_of(items, tail_begin, n));
    for (size_t begin = tail_begin; begin > 0; begin -= kTupleFields) {
        TokenTree head = tuple_of(items, begin - kTupleFields, begin);
        list = more.expand({{"head", head}, {"tail", kestrow::move(list)}});
    }
    return list;
}

}  // namespace

TokenStream type_list(const Vec<TokenStream>& types) {
    static const Template more{"::kestrow::__kestrow_internal_reexport::More<$head, $tail>"};
    return chained(types, more);
}

TokenStream value_list(const Vec<TokenStream>& values) {
    static const Template more{"::kestrow::__kestrow_internal_reexport::More($head, $tail)"};
    return chained(values, more);
}

void append_field_names(TokenStream& out, const Vec<utils::FieldInfo>& fields) {
    for (const auto& info : fields) {
        const Field& field = *info.field;
        out.push_back(field.ident ? string_literal(field.ident->ident_name())
                                  : string_literal(to_string(static_cast<uint32_t>(info.index))));
        out.push_back(TokenTree::punct_token(','));
    }
}

TokenStream field_list(const Vec<utils::FieldInfo>& fields, FieldTypes types) {
    Vec<TokenStream> list;
    list.reserve(fields.size());
    for (const auto& info : fields) {
        const TokenStream& ty = info.field->ty.tokens;
        list.push_back(types == FieldTypes::KnownULE ? ty : checked(ty));
    }
    return type_list(list);
}

}  // namespace kestrow::ule
