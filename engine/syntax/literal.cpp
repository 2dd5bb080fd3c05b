#include "syntax/literal.h"

#include <stdint.h>

namespace kestrow {

char32_t decode_utf8(Str s, size_t& i) {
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
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

void append_utf8(char32_t c, String& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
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

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The body of a "..." literal with its escapes undone. The lexer has checked
// the escapes of source text; text from elsewhere that breaks the rules
// keeps what cannot be read as written.
String unescape(Str body) {
    String out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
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
                size_t close = body.find('}', i);
                if (i + 1 < body.size() && body[i + 1] == '{' && close != Str::npos) {
                    uint32_t value = 0;
                    for (size_t k = i + 2; k < close; ++k) {
                        int d = hex_digit(body[k]);
                        if (d >= 0 && value <= 0x10FFFF) value = value * 16 + static_cast<uint32_t>(d);
                    }
                    append_utf8(value, out);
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

}  // namespace

String string_literal_value(Str text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return unescape(text.substr(1, text.size() - 2));
    if (text.size() >= 3 && text.front() == 'r') {
        size_t open = text.find('"');
        size_t close = text.rfind('"');
        if (open != Str::npos && close > open) return String(text.substr(open + 1, close - open - 1));
    }
    return String(text);
}

}  // namespace kestrow
