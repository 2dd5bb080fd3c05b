#include "syntax/error.h"

namespace kestrow {

TokenStream Error::to_compile_error() const {
    SpanId first = span.first;
    SpanId last = span.last;
    TokenStream body;
    body.push_back(string_literal(message, last));
    TokenTree braces = TokenTree::group(Delimiter::Brace, std::move(body), last);
    return {
        TokenTree::punct_token(':', Spacing::Joint, first),
        TokenTree::punct_token(':', Spacing::Alone, first),
        TokenTree::ident("core", first),
        TokenTree::punct_token(':', Spacing::Joint, first),
        TokenTree::punct_token(':', Spacing::Alone, first),
        TokenTree::ident("compile_error", first),
        TokenTree::punct_token('!', Spacing::Alone, first),
        std::move(braces),
    };
}

void internal_error(const std::string& message) { throw InternalError(message); }

}  // namespace kestrow
