#include "syntax/error.h"

#include "syntax/literal.h"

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

namespace {

// Output nests no deeper than the input and our templates, both bounded.
// Every output token is looked at, so the rare `!` is what is looked for.
void collect_compile_errors(const TokenStream& ts, std::vector<Error>& found) {
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const TokenTree& tt = ts[i];
        if (tt.is_group()) {
            collect_compile_errors(tt.stream, found);
            continue;
        }
        if (!tt.is_punct('!') || i == 0 || i + 1 >= ts.size() || !ts[i - 1].is_ident("compile_error")) continue;
        const TokenTree& body = ts[i + 1];
        if (!body.is_group() || body.stream.size() != 1 || !body.stream[0].is_literal()) continue;
        const TokenTree& literal = body.stream[0];
        found.emplace_back(string_literal_value(literal.text), SpanRange{ts[i - 1].span, literal.span});
    }
}

}  // namespace

std::vector<Error> find_compile_errors(const TokenStream& output) {
    std::vector<Error> found;
    collect_compile_errors(output, found);
    return found;
}

void internal_error(const std::string& message) { throw InternalError(message); }

}  // namespace kestrow
