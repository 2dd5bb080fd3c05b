#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/layout.h"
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
    return Diagnostic{to_std(error.message), position(spans[error.span.first].begin) + "-" +
                                                 position(spans[error.span.last].end)};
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

std::string case_name(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (char c : text) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) {
            gap = true;
            continue;
        }
        if (name.size() >= 48) break;
        if (gap) name += '_';
        name += c;
        gap = false;
    }
    return name;
}

bool blessing() {
    const char* bless = std::getenv("KESTROW_BLESS");
    return bless != nullptr && std::string_view(bless) == "1";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void expect_golden(const std::string& actual, const std::string& path) {
    const std::string full = std::string(KESTROW_TEST_DATA) + "/" + path;
    if (blessing()) {
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        write_file(full, actual);
    }
    const std::string expected = read_file(full);
    EXPECT_EQ(actual, expected) << "golden file tests/data/" << path
                                << (expected.empty() ? " is missing" : " differs")
                                << " (KESTROW_BLESS=1 rewrites it)";
}

std::string golden_expansion(std::string_view macro, std::string_view input,
                             const TokenStream& output) {
    std::string text = "// ";
    text += macro;
    text += "\n";
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        text += "// | ";
        text += input.substr(start, end - start);
        text += "\n";
        start = end + 1;
    }
    text += "\n";
    text += cli::layout(output);
    text += "\n";
    return text;
}

}  // namespace kestrow::test
