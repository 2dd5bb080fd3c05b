#include "tests/test_support.h"

#include <gtest/gtest.h>

#include "syntax/printer.h"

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

std::string norm(std::string_view rust_text) { return to_string(lex_fixed(rust_text)); }
std::string norm(const TokenStream& tokens) { return to_string(tokens); }

namespace {

std::string position(const SourcePos& pos) {
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

// Unescapes the text of a plain string literal ("...") or a raw one (r#"..."#).
std::string literal_value(const std::string& text) {
    if (!text.empty() && text[0] == 'r') {
        auto open = text.find('"');
        auto close = text.rfind('"');
        return text.substr(open + 1, close - open - 1);
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            case 'x':  // \xHH, ASCII only in a string literal
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
                break;
            case 'u': {  // \u{H..}, as UTF-8
                auto close = text.find('}', i);
                char32_t c = static_cast<char32_t>(std::stoul(text.substr(i + 2, close - i - 2), nullptr, 16));
                if (c < 0x80) {
                    out += static_cast<char>(c);
                } else if (c < 0x800) {
                    out += static_cast<char>(0xC0 | (c >> 6));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                } else if (c < 0x10000) {
                    out += static_cast<char>(0xE0 | (c >> 12));
                    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    out += static_cast<char>(0xF0 | (c >> 18));
                    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                }
                i = close;
                break;
            }
            case '\n':
                while (i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1]))) ++i;
                break;
            default: out += e; break;  // \\ \" \'
        }
    }
    return out;
}

void collect(const TokenStream& ts, const SpanTable& spans, std::vector<Diagnostic>& found) {
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const TokenTree& tt = ts[i];
        if (tt.is_group()) collect(tt.stream, spans, found);
        if (!tt.is_ident("compile_error") || i + 2 >= ts.size()) continue;
        const TokenTree& bang = ts[i + 1];
        const TokenTree& body = ts[i + 2];
        if (!bang.is_punct('!') || !body.is_group() || body.stream.size() != 1) continue;
        SpanId first = tt.span;  // the whole path carries the first span
        found.push_back({literal_value(body.stream[0].text),
                         position(spans[first].begin) + "-" + position(spans[body.span].end)});
    }
}

}  // namespace

std::optional<Diagnostic> find_compile_error(const TokenStream& output, const SpanTable& spans) {
    std::vector<Diagnostic> found;
    collect(output, spans, found);
    if (found.size() > 1) ADD_FAILURE() << "more than one compile_error! in the output";
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::string range_of(std::string_view text, std::string_view needle) {
    auto at = text.find(needle);
    if (at == std::string_view::npos) {
        ADD_FAILURE() << "range_of: `" << needle << "` not in the text";
        return "";
    }
    SourcePos pos;
    auto advance = [&](std::size_t to) {
        for (std::size_t i = pos.offset; i < to; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                ++pos.line;
                pos.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++pos.column;
            }
        }
        pos.offset = static_cast<std::uint32_t>(to);
    };
    advance(at);
    std::string begin = position(pos);
    advance(at + needle.size());
    return begin + "-" + position(pos);
}

}  // namespace kestrow::test
