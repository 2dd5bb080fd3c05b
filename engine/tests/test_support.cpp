#include "tests/test_support.h"

#include <gtest/gtest.h>

#include "lib/wire.h"
#include "syntax/error.h"
#include "syntax/grammar.h"
#include "syntax/parser.h"
#include "syntax/printer.h"

namespace kestrow {

Result<Type> parse_type(const TokenStream& tokens) {
    if (auto too_deep = check_nesting(tokens)) return *too_deep;
    parsing::Cursor c(tokens, SpanRange::of(kCallSite));
    Type ty;
    parsing::Grammar grammar;
    if (auto f = grammar.type(c, true, ty)) return *f;
    if (!c.at_end()) return c.unexpected();
    return ty;
}

TokenStream respan(TokenStream ts, SpanId span) {
    // Iterative, so that no input depth can exhaust the stack.
    Vec<TokenStream*> pending{&ts};
    while (!pending.empty()) {
        TokenStream* stream = pending.back();
        pending.pop_back();
        for (TokenTree& tt : *stream) {
            tt.span = span;
            if (tt.is_group()) {
                tt.open = span;
                tt.close = span;
                pending.push_back(&tt.stream);
            }
        }
    }
    return ts;
}

namespace wire {

std::vector<uint8_t> encode(const TokenStream& tokens) {
    std::vector<uint8_t> out(encoded_size(tokens));
    encode_to(tokens, out.data());
    return out;
}

}  // namespace wire

}  // namespace kestrow

namespace kestrow::test {

Source lex_source(std::string_view text) {
    Source source;
    auto lexed = lex(text, source.spans);
    if (!lexed) {
        ADD_FAILURE() << "lexical error in test input: " << lexed.error().message;
        return source;
    }
    source.tokens = std::move(lexed).value();
    return source;
}

ParsedItem parse_item_source(std::string_view text) {
    ParsedItem parsed{lex_source(text), Item{}};
    auto item = parse_item(parsed.source.tokens);
    if (!item) {
        ADD_FAILURE() << "parse failed for `" << text << "`: " << item.error().message;
    } else {
        parsed.item = std::move(item).value();
    }
    return parsed;
}

std::string norm(std::string_view rust_text) { return to_std(to_string(lex_fixed(rust_text))); }
std::string norm(const TokenStream& tokens) { return to_std(to_string(tokens)); }

namespace {

std::string position(const SourcePos& pos) {
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

}  // namespace

std::optional<Diagnostic> find_compile_error(const TokenStream& output, const SpanTable& spans) {
    Vec<Error> found = find_compile_errors(output);
    if (found.size() > 1) ADD_FAILURE() << "more than one compile_error! in the output";
    if (found.empty()) return std::nullopt;
    const Error& error = found.front();
    return Diagnostic{to_std(error.message), position(spans[error.span.first].begin) + "-" + position(spans[error.span.last].end)};
}

SourcePos position_at(std::string_view text, std::size_t offset) {
    SourcePos pos;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++pos.line;
            pos.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++pos.column;
        }
    }
    pos.offset = static_cast<std::uint32_t>(offset);
    return pos;
}

std::string range_of(std::string_view text, std::string_view needle) {
    auto at = text.find(needle);
    if (at == std::string_view::npos) {
        ADD_FAILURE() << "range_of: `" << needle << "` not in the text";
        return "";
    }
    return position(position_at(text, at)) + "-" + position(position_at(text, at + needle.size()));
}

}  // namespace kestrow::test
