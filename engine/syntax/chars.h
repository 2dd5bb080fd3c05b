// Characters as the Rust lexer classifies them, hex digits, and the UTF-8
// steps that reading and writing source text takes: one home for them.
#pragma once

#include <stddef.h>

#include "base/str.h"
#include "base/string.h"

namespace kestrow {

constexpr bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_ident_start(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The value of a hex digit, or -1 for any other character.
constexpr int hex_digit_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}
constexpr bool is_hex_digit(char32_t c) { return hex_digit_value(c) >= 0; }

// The length of the well-formed UTF-8 sequence at `s[i]`, or 0 when it is
// malformed (truncated, overlong, a surrogate or past U+10FFFF).
size_t utf8_length(Str s, size_t i);

// Decodes the well-formed UTF-8 sequence at `s[i]` (text validated up
// front), setting `*len` to its length.
inline char32_t decode_valid_utf8(Str s, size_t i, size_t* len) {
    unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        *len = 1;
        return b0;
    }
    size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    char32_t c = b0 & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    *len = n;
    return c;
}

// Decodes the UTF-8 sequence at `s[i]`, advancing `i` past it. A malformed
// sequence decodes to U+FFFD one byte at a time, so whatever the input, what
// is re-encoded is UTF-8.
char32_t decode_utf8(Str s, size_t& i);

// Appends `c` as UTF-8; a surrogate or a value past U+10FFFF as U+FFFD.
void append_utf8(char32_t c, String& out);

}  // namespace kestrow
