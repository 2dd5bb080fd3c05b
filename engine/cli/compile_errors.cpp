/*
 * Finds the `compile_error!` calls in a macro's output and decodes their messages. collect walks
 * the token tree and matches three neighbouring tokens: the name, the `!` and a group with a
 * single literal. The literal's text goes through string_literal_value, which unescapes a quoted
 * string and takes a raw one as it stands.
 */
#include "cli/compile_errors.h"

#include <cstdint>

namespace kestrow::cli {

namespace {

// The lead byte's high bits give the length and each later byte carries six bits of the value. For
// 0xE9 the second branch writes 0xC3 and 0xA9.
void append_utf8(std::string& out, std::uint32_t c) {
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

// Returns -1 for anything that is not a hex digit, which callers test for before using the value.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each case leaves `i` on the last byte it used, because the loop's own increment then moves past
// it.
std::string unescape(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        // A backslash at the very end has nothing to escape and is kept as a plain character.
        if (c != '\\' || i + 1 >= body.size()) {
            out += c;
            continue;
        }
        char e = body[++i];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            case 'x': {
                // `\x41` gives 4 * 16 + 1 = 65, the letter A. When two hex digits do not follow,
                // the `\x` is written out and the rest is read as ordinary text.
                int hi = i + 1 < body.size() ? hex_digit(body[i + 1]) : -1;
                int lo = i + 2 < body.size() ? hex_digit(body[i + 2]) : -1;
                if (hi >= 0 && lo >= 0) {
                    out += static_cast<char>(hi * 16 + lo);
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            }
            case 'u': {
                std::size_t close = body.find('}', i);
                if (i + 1 < body.size() && body[i + 1] == '{' && close != std::string_view::npos) {
                    std::uint32_t value = 0;
                    for (std::size_t k = i + 2; k < close; ++k) {
                        int d = hex_digit(body[k]);
                        if (d >= 0) value = value * 16 + static_cast<std::uint32_t>(d);
                    }
                    append_utf8(out, value);
                    i = close;
                } else {
                    out += "\\u";
                }
                break;
            }
            case '\n':
                // A line continuation swallows the line break and the
                // whitespace after it.
                while (i + 1 < body.size() &&
                       (body[i + 1] == ' ' || body[i + 1] == '\t' || body[i + 1] == '\n' || body[i + 1] == '\r')) {
                    ++i;
                }
                break;
            default: out += e; break;  // \\ \" \'
        }
    }
    return out;
}

void collect(const TokenStream& ts, std::vector<CompileError>& found) {
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const TokenTree& tt = ts[i];
        if (tt.is_group()) collect(tt.stream, found);
        // The name needs two tokens after it, so the check also keeps the reads at i + 1 and i + 2
        // in range.
        if (!tt.is_ident("compile_error") || i + 2 >= ts.size()) continue;
        const TokenTree& bang = ts[i + 1];
        const TokenTree& body = ts[i + 2];
        // The delimiter is not checked, but the group must hold exactly one literal; a call such
        // as `compile_error!(concat!("a", "b"))` is not collected.
        if (!bang.is_punct('!') || !body.is_group() || body.stream.size() != 1 || !body.stream[0].is_literal()) {
            continue;
        }
        const TokenTree& literal = body.stream[0];
        found.push_back({string_literal_value(literal.text), {tt.span, literal.span}});
    }
}

}  // namespace

std::string string_literal_value(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return unescape(text.substr(1, text.size() - 2));
    if (text.size() >= 3 && text.front() == 'r') {
        // Searching from both ends skips the hashes and keeps inner quotes: `r#"a"b"#` gives
        // `a"b`. Backslashes stay as they are, since raw strings have no escapes.
        std::size_t open = text.find('"');
        std::size_t close = text.rfind('"');
        if (open != std::string_view::npos && close > open) return std::string(text.substr(open + 1, close - open - 1));
    }
    return std::string(text);
}

std::vector<CompileError> find_compile_errors(const TokenStream& output) {
    std::vector<CompileError> found;
    collect(output, found);
    return found;
}

}  // namespace kestrow::cli
