/*
 * Turns the source text of string and integer literals into the values it denotes. A quoted string
 * loses its quotes and has its escapes undone, while a raw string is cut out between its outermost
 * quotes and copied unchanged. An integer is read in one pass, digit by digit, in the base its
 * prefix selects. Malformed input raises no error: a string falls back to its own text and an
 * integer to an absent value.
 */
#include "syntax/literal.h"

#include <stdint.h>

namespace kestrow {

namespace {

// The body of a "..." literal with its escapes undone. The lexer has checked
// the escapes of source text; text from elsewhere that breaks the rules
// keeps what cannot be read as written.
String unescape(Str body) {
    String out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        // A backslash with nothing after it is copied as written.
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
                // -1 marks a missing or non-hex character, so a cut-off escape does not read past
                // the end. With both digits there, `\x41` gives 4 * 16 + 1 = 65, an `A`.
                int hi = i + 1 < body.size() ? hex_digit_value(body[i + 1]) : -1;
                int lo = i + 2 < body.size() ? hex_digit_value(body[i + 2]) : -1;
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
                        // Anything but a hex digit, such as `_`, is passed over. The cap is tested
                        // before multiplying, so value stays below 2^25 and cannot wrap.
                        int d = hex_digit_value(body[k]);
                        if (d >= 0 && value <= 0x10FFFF)
                            value = value * 16 + static_cast<uint32_t>(d);
                    }
                    append_utf8(value, out);
                    // Stops on the brace itself; the loop's own increment steps past it.
                    i = close;
                } else {
                    out += "\\u";
                }
                break;
            }
            case '\n':
                // A line continuation swallows the line break and the
                // whitespace after it.
                while (i + 1 < body.size() && (body[i + 1] == ' ' || body[i + 1] == '\t' ||
                                               body[i + 1] == '\n' || body[i + 1] == '\r')) {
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
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return unescape(text.substr(1, text.size() - 2));
    if (text.size() >= 3 && text.front() == 'r') {
        // The outermost quotes bound the contents, so quotes inside survive: r#"a"b"# gives a"b.
        size_t open = text.find('"');
        size_t close = text.rfind('"');
        if (open != Str::npos && close > open)
            return String(text.substr(open + 1, close - open - 1));
    }
    return String(text);
}

Optional<uint64_t> integer_literal_value(Str text) {
    if (text.empty() || !is_digit(text[0])) return nullopt;
    unsigned base = 10;
    size_t pos = 0;
    if (text.size() > 1 && text[0] == '0') {
        switch (text[1]) {
            case 'x':
                base = 16;
                pos = 2;
                break;
            case 'o':
                base = 8;
                pos = 2;
                break;
            case 'b':
                base = 2;
                pos = 2;
                break;
            default: break;
        }
    }
    uint64_t value = 0;
    bool any_digit = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '_') continue;
        // A hex literal's letters are digits; elsewhere a letter starts the suffix.
        const int digit = (base == 16 || is_digit(c)) ? hex_digit_value(c) : -1;
        if (digit < 0) break;
        // A decimal digit too large for the base, as in `0b12`, makes the whole literal absent.
        if (static_cast<unsigned>(digit) >= base) return nullopt;
        // Tested before the multiplication, which could wrap. With value 1844674407370955161 in
        // base 10, a digit 5 still fits and gives UINT64_MAX, while a digit 6 is refused.
        if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) return nullopt;
        value = value * base + static_cast<uint64_t>(digit);
        any_digit = true;
    }
    // A bare prefix such as `0x` has no value.
    if (!any_digit) return nullopt;
    const Str suffix = text.substr(pos);
    if (base == 10 && !suffix.empty()) {
        // `1.5`, `1e3` and `1f32` are float literals.
        const char c = suffix[0];
        if (c == '.' || c == 'e' || c == 'E' || c == 'f') return nullopt;
    }
    return value;
}

}  // namespace kestrow
