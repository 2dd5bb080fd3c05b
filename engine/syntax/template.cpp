#include "syntax/template.h"

#include "syntax/error.h"
#include "syntax/lexer.h"

namespace kestrow {

namespace {

bool is_hole(const TokenTree& tt) { return tt.is_ident() && !tt.text.empty() && tt.text[0] == '$'; }

// `$` followed by an identifier becomes one hole token. Template text is
// ours and shallow, so plain recursion is fine here.
TokenStream mark_holes(TokenStream ts) {
    TokenStream out;
    out.reserve(ts.size());
    for (std::size_t i = 0; i < ts.size(); ++i) {
        TokenTree& tt = ts[i];
        if (tt.is_punct('$') && i + 1 < ts.size() && ts[i + 1].is_ident()) {
            // The lexer made the punctuation before `$` joint with it; the
            // spliced value is not part of that operator (`<$T` must not
            // become `<<` when T starts with `<`). A lifetime's `'` stays.
            if (!out.empty() && out.back().is_punct() && !out.back().is_punct('\'')) {
                out.back().spacing = Spacing::Alone;
            }
            out.push_back(TokenTree::ident("$" + ts[i + 1].text, tt.span));
            ++i;
            continue;
        }
        if (tt.is_group()) tt.stream = mark_holes(std::move(tt.stream));
        out.push_back(std::move(tt));
    }
    return out;
}

const Template::Value& lookup(std::string_view hole, Template::Bindings bindings) {
    std::string_view name = hole.substr(1);
    for (const auto& [key, value] : bindings) {
        if (key == name) return value;
    }
    internal_error("unbound template hole " + std::string(hole));
}

void expand_stream(const TokenStream& tokens, Template::Bindings bindings, TokenStream& out) {
    for (const TokenTree& tt : tokens) {
        if (is_hole(tt)) {
            const Template::Value& value = lookup(tt.text, bindings);
            if (value.stream) {
                append(out, *value.stream);
            } else {
                out.push_back(*value.token);
            }
        } else if (tt.is_group()) {
            TokenTree group = TokenTree::group(tt.delimiter, {}, tt.span);
            group.open = tt.open;
            group.close = tt.close;
            expand_stream(tt.stream, bindings, group.stream);
            out.push_back(std::move(group));
        } else {
            out.push_back(tt);
        }
    }
}

}  // namespace

Template::Template(std::string_view text) : tokens_(mark_holes(lex_fixed(text))) {}

TokenStream Template::expand(Bindings bindings) const {
    TokenStream out;
    expand_into(out, bindings);
    return out;
}

void Template::expand_into(TokenStream& out, Bindings bindings) const { expand_stream(tokens_, bindings, out); }

}  // namespace kestrow
