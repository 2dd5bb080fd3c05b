#include "syntax/token.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kestrow {

TokenTree TokenTree::ident(Text text, SpanId span) {
    TokenTree tt;
    tt.kind = Kind::Ident;
    tt.text = std::move(text);
    tt.span = span;
    return tt;
}

TokenTree TokenTree::punct_token(char c, Spacing spacing, SpanId span) {
    TokenTree tt;
    tt.kind = Kind::Punct;
    tt.punct = c;
    tt.spacing = spacing;
    tt.span = span;
    return tt;
}

TokenTree TokenTree::literal(Text text, SpanId span) {
    TokenTree tt;
    tt.kind = Kind::Literal;
    tt.text = std::move(text);
    tt.span = span;
    return tt;
}

TokenTree TokenTree::group(Delimiter delimiter, TokenStream stream, SpanId span) {
    TokenTree tt;
    tt.kind = Kind::Group;
    tt.delimiter = delimiter;
    tt.stream = std::move(stream);
    tt.span = span;
    tt.open = span;
    tt.close = span;
    return tt;
}

SpanRange SpanRange::of(const TokenStream& ts) {
    if (ts.empty()) return {};
    return {ts.front().first_span(), ts.back().last_span()};
}

void append(TokenStream& to, const TokenStream& from) { to.insert(to.end(), from.begin(), from.end()); }

void append(TokenStream& to, TokenStream&& from) {
    if (to.empty()) {
        to = std::move(from);
        return;
    }
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

void append(TokenStream& to, TokenTree tt) { to.push_back(std::move(tt)); }

namespace {

// Decodes one UTF-8 sequence at `s[i]`, advancing `i`. Malformed input
// decodes to U+FFFD one byte at a time, so the output is always valid UTF-8.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
    unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || b0 > 0xF4 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr std::array<char32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

void encode_utf8(char32_t c, std::string& out) {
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
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

TokenTree string_literal(std::string_view value, SpanId span) {
    std::string text;
    text.reserve(value.size() + 2);
    text += '"';
    for (std::size_t i = 0; i < value.size();) {
        char32_t c = decode_utf8(value, i);
        switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            case '\0': text += "\\0"; break;
            default:
                if (is_control(c)) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                    text += buf;
                } else {
                    encode_utf8(c, text);
                }
        }
    }
    text += '"';
    return TokenTree::literal(std::move(text), span);
}

TokenTree raw_string_literal(std::string_view value, SpanId span) {
    // A carriage return may not stand bare in a raw string, and anything
    // that is not UTF-8 cannot be written raw: the escaped form says the same.
    std::size_t probe = 0;
    while (probe < value.size()) {
        if (value[probe] == '\r' || decode_utf8(value, probe) == 0xFFFD) return string_literal(value, span);
    }
    // The literal ends at the first quote followed by as many hashes as it
    // opened with, so use one more than the longest run after any quote.
    std::size_t hashes = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '"') continue;
        std::size_t run = 0;
        while (i + 1 + run < value.size() && value[i + 1 + run] == '#') ++run;
        hashes = std::max(hashes, run + 1);
    }
    std::string fence(hashes, '#');
    std::string text;
    text.reserve(value.size() + 2 * hashes + 3);
    text += 'r';
    text += fence;
    text += '"';
    text += value;
    text += '"';
    text += fence;
    return TokenTree::literal(std::move(text), span);
}

TokenTree int_literal(std::uint64_t value, std::string_view suffix, SpanId span) {
    std::string text = std::to_string(value);
    text += suffix;
    return TokenTree::literal(std::move(text), span);
}

TokenStream respan(TokenStream ts, SpanId span) {
    // Iterative, so that no input depth can exhaust the stack.
    std::vector<TokenStream*> pending{&ts};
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

bool is_keyword(std::string_view word) {
    static constexpr std::string_view kKeywords[] = {
        // Strict, every edition.
        "as", "break", "const", "continue", "crate", "else", "enum", "extern", "false", "fn", "for",
        "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return",
        "self", "Self", "static", "struct", "super", "trait", "true", "type", "unsafe", "use",
        "where", "while",
        // Strict since 2018.
        "async", "await", "dyn",
        // Reserved.
        "abstract", "become", "box", "do", "final", "macro", "override", "priv", "typeof",
        "unsized", "virtual", "yield", "try",
        // Not an identifier at all.
        "_"};
    // Every identifier of the input is checked: search the list sorted.
    static const auto sorted = [] {
        auto words = std::to_array(kKeywords);
        std::sort(words.begin(), words.end());
        return words;
    }();
    return std::binary_search(sorted.begin(), sorted.end(), word);
}

}  // namespace kestrow
