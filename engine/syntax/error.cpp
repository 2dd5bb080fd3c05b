/*
 * Turns errors into `compile_error!` tokens and reads them back out of generated output.
 * Generators can so return a failure in place of code, and a later scan recovers its message and
 * range. The span is the only mark of an internal failure that survives the trip through tokens.
 */
#include "syntax/error.h"

#include "syntax/literal.h"

namespace kestrow {

TokenStream Error::to_compile_error() const {
    SpanId first = span.first;
    SpanId last = span.last;
    TokenStream body;
    body.push_back(string_literal(message, last));
    TokenTree braces = TokenTree::group(Delimiter::Brace, kestrow::move(body), last);
    return {
        TokenTree::punct_token(':', Spacing::Joint, first),
        TokenTree::punct_token(':', Spacing::Alone, first),
        TokenTree::ident("core", first),
        TokenTree::punct_token(':', Spacing::Joint, first),
        TokenTree::punct_token(':', Spacing::Alone, first),
        TokenTree::ident("compile_error", first),
        TokenTree::punct_token('!', Spacing::Alone, first),
        kestrow::move(braces),
    };
}

namespace {

// Output nests no deeper than the input and our templates, both bounded.
// Every output token is looked at, so the rare `!` is what is looked for.
void collect_compile_errors(const TokenStream& ts, Vec<Error>& found) {
    for (size_t i = 0; i < ts.size(); ++i) {
        const TokenTree& tt = ts[i];
        if (tt.is_group()) {
            collect_compile_errors(tt.stream, found);
            continue;
        }
        // Both neighbours are checked for existence before use, since a `!` may stand first or
        // last in its stream.
        if (!tt.is_punct('!') || i == 0 || i + 1 >= ts.size() ||
            !ts[i - 1].is_ident("compile_error"))
            continue;
        const TokenTree& body = ts[i + 1];
        // Only a group holding a single literal counts; other bodies, such as a nested `concat!`,
        // are passed over.
        if (!body.is_group() || body.stream.size() != 1 || !body.stream[0].is_literal()) continue;
        const TokenTree& literal = body.stream[0];
        // Mirrors to_compile_error(), which puts the first span on the path and the last on the
        // literal.
        found.emplace_back(string_literal_value(literal.text),
                           SpanRange{ts[i - 1].span, literal.span});
    }
}

}  // namespace

Vec<Error> find_compile_errors(const TokenStream& output) {
    Vec<Error> found;
    collect_compile_errors(output, found);
    return found;
}

TokenStream internal_error(Str message) {
    return Error::internal(String(message)).to_compile_error();
}

Optional<Error> find_internal_error(const TokenStream& output) {
    // Collected errors are built with kind User, so the span decides, and the match is rebuilt as
    // Internal.
    for (const Error& error : find_compile_errors(output)) {
        if (error.span.first == kInternalSpan) return Error::internal(error.message);
    }
    return nullopt;
}

}  // namespace kestrow
