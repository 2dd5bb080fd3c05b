// Runs #[make_ule] over Rust text, for the make_ule tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "make_ule/make_ule.h"
#include "syntax/parser.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow::test {

struct Expansion {
    Source source;
    TokenStream output;
    std::string text;                 // normalised output
    std::optional<Diagnostic> error;  // the output's compile error, if any
};

inline Expansion expand_make_ule(std::string_view item_text, std::string_view ule_name = "FooULE") {
    Expansion e;
    e.source = lex_source(item_text);
    auto item = parse_item(e.source.tokens);
    if (!item) {
        ADD_FAILURE() << "parse error in test input: " << item.error().message;
        return e;
    }
    e.output =
        make_ule::make_ule_impl(TokenTree::ident(std::string(ule_name)), std::move(item).value());
    e.text = to_std(to_string(e.output));
    e.error = find_compile_error(e.output, e.source.spans);
    return e;
}

// The top-level items of `output`, each with its outer attributes: an item
// ends at its first brace group or `;`.
inline Vec<TokenStream> split_items(const TokenStream& output) {
    Vec<TokenStream> items;
    TokenStream item;
    bool in_attrs = true;
    for (std::size_t i = 0; i < output.size(); ++i) {
        const TokenTree& tt = output[i];
        item.push_back(tt);
        if (in_attrs && tt.is_punct('#') && i + 1 < output.size() &&
            output[i + 1].is_group(Delimiter::Bracket)) {
            item.push_back(output[++i]);
            continue;
        }
        in_attrs = false;
        if (tt.is_group(Delimiter::Brace) || tt.is_punct(';')) {
            items.push_back(std::move(item));
            item.clear();
            in_attrs = true;
        }
    }
    if (!item.empty()) items.push_back(std::move(item));
    return items;
}

// The head of every top-level item of `output`, in order: its tokens after
// the outer attributes, up to its body or `;` ("impl kestrow::ule::AsULE for
// Foo", "struct FooULE", "::core::compile_error!").
inline std::vector<std::string> item_heads(const TokenStream& output) {
    std::vector<std::string> heads;
    for (const auto& item : split_items(output)) {
        TokenStream head;
        for (std::size_t i = 0; i < item.size(); ++i) {
            if (head.empty() && item[i].is_punct('#') && i + 1 < item.size() &&
                item[i + 1].is_group(Delimiter::Bracket)) {
                ++i;
                continue;
            }
            if (item[i].is_group(Delimiter::Brace) || item[i].is_punct(';')) break;
            head.push_back(item[i]);
        }
        heads.push_back(to_std(to_string(head)));
    }
    return heads;
}

}  // namespace kestrow::test
