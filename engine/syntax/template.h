// Generated code as template text with `$name` holes. The text is lexed
// once, when the Template is built (make them `static const`), and expanded
// by splicing token streams into the holes. Template tokens carry the call
// site's span; spliced tokens keep their own.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/token.h"

namespace kestrow {

class Template {
public:
    // One value for a hole: a stream, or a single token.
    struct Value {
        Value(const TokenStream& ts) : stream(&ts) {}
        Value(const TokenTree& tt) : token(&tt) {}
        const TokenStream* stream = nullptr;
        const TokenTree* token = nullptr;
    };
    using Bindings = std::initializer_list<std::pair<std::string_view, Value>>;

    explicit Template(std::string_view text);

    // Every hole must be bound; an unbound hole is an internal error.
    TokenStream expand(Bindings bindings = {}) const;
    // Appends the expansion to `out`.
    void expand_into(TokenStream& out, Bindings bindings = {}) const;

private:
    TokenStream tokens_;  // holes are an Ident token whose text starts with '$'
};

}  // namespace kestrow
