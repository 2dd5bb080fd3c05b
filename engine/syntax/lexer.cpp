/*
 * Turns UTF-8 source text into a stream of token trees in which bracketed groups are nested. The
 * text is checked for valid UTF-8 up front, because the later decoding does not check it. A loop
 * then picks a scanner by the next byte; the scanner moves the shared position past what it read
 * and adds its tokens to the buffer of the innermost open group. A closing delimiter turns that
 * buffer into one group token in the buffer one level up. Literal bodies go through separate
 * checks whose offsets are relative to the body. The first error recorded is kept and ends the
 * loop.
 */
#include "syntax/lexer.h"

#include <stdio.h>
#include <string.h>

#include "base/format.h"
#include "base/optional.h"
#include "base/string.h"
#include "syntax/chars.h"
#include "syntax/parser.h"
#include "syntax/unicode_ident.h"

namespace kestrow {

namespace {

// Lies above the last code point, 0x10FFFF, so no decoded character can equal it. The identifier
// tests exclude it before they ask the Unicode tables.
constexpr char32_t kEof = 0xFFFFFFFF;

bool is_ident_start(char32_t c) {
    return c < 0x80 ? is_ascii_ident_start(c) : c != kEof && is_xid_start(c);
}
bool is_ident_continue(char32_t c) {
    return c < 0x80 ? is_ascii_ident_start(c) || is_digit(c) : c != kEof && is_xid_continue(c);
}

// The characters a Punct may hold (the lifetime quote is handled apart).
struct CharTable {
    // One entry for each byte value. A plain `char` has to be cast to `unsigned char` before
    // indexing, or a negative one would turn into a huge index.
    bool chars[256];
    constexpr bool operator[](size_t i) const { return chars[i]; }
    constexpr bool& operator[](size_t i) { return chars[i]; }
};

// Computed at compile time. `/` is listed, so callers must rule out a comment before they take it
// as punctuation.
constexpr auto kPunctChars = [] {
    CharTable table{};
    for (char c : Str("=<>!~+-*/%^&|@.,;:#$?")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();
bool is_punct_char(char c) { return kPunctChars[static_cast<unsigned char>(c)]; }

// The ASCII half of is_ident_continue as a lookup. Entries from 128 up stay false, so a non-ASCII
// byte must be decoded rather than looked up here.
constexpr auto kAsciiIdentContinue = [] {
    CharTable table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = is_ascii_ident_start(c) || is_digit(c);
    return table;
}();

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// How a character is named in a message.
String describe(Str text, size_t at) {
    // `at` must be the first byte of a character, since the text is decoded from there without a
    // check.
    size_t len = 0;
    char32_t c = decode_valid_utf8(text, at, &len);
    switch (c) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\0': return "\\0";
        default: break;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
        char buf[16];
        snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
        return buf;
    }
    return String(text.substr(at, len));
}

// Literal bodies are checked as the compiler checks them before a macro
// ever sees them.
enum class Quoted { Char, Byte, Str, ByteStr, CStr };

// The first problem found in a literal body. Callers add the body's start to `offset` and widen a
// zero `length` to one byte, which happens for the empty literal `''`.
struct Issue {
    size_t offset;  // within the body
    size_t length;
    String message;
};

// C strings are not byte kinds here: they accept unicode escapes and non-ASCII text. check_escape
// names them separately to let `\xFF` through.
bool is_byte_kind(Quoted q) { return q == Quoted::Byte || q == Quoted::ByteStr; }
bool is_single(Quoted q) { return q == Quoted::Char || q == Quoted::Byte; }

Optional<Issue> check_unicode_escape(Str body, size_t start, Quoted kind, size_t* end) {
    // body[start] is the `\`, body[start + 1] the `u`.
    size_t i = start + 2;
    if (is_byte_kind(kind)) return Issue{start, 2, "unicode escape in byte string"};
    if (i >= body.size() || body[i] != '{')
        return Issue{start, 2, "incorrect unicode escape sequence"};
    ++i;
    if (i < body.size() && body[i] == '_')
        return Issue{i, 1, "invalid start of unicode escape: `_`"};
    uint32_t value = 0;
    int digits = 0;
    for (;; ++i) {
        if (i >= body.size()) return Issue{start, i - start, "unterminated unicode escape"};
        char c = body[i];
        if (c == '}') break;
        if (c == '_') continue;
        if (!is_hex_digit(static_cast<unsigned char>(c))) {
            // A quote here suggests that the `}` was forgotten, so the whole escape is blamed and
            // not the quote.
            if (c == '"' || c == '\'')
                return Issue{start, i - start, "unterminated unicode escape"};
            return Issue{i, 1, "invalid character in unicode escape: `" + describe(body, i) + "`"};
        }
        if (++digits > 6) return Issue{start, i + 1 - start, "overlong unicode escape"};
        value = value * 16 + static_cast<uint32_t>(hex_digit_value(c));
    }
    *end = i + 1;
    size_t length = *end - start;
    if (digits == 0) return Issue{start, length, "empty unicode escape"};
    if (value >= 0xD800 && value <= 0xDFFF)
        return Issue{start, length, "unicode escape must not be a surrogate"};
    if (value > 0x10FFFF) return Issue{start, length, "invalid unicode character escape"};
    if (value == 0 && kind == Quoted::CStr) {
        return Issue{start, length, "null characters in C string literals are not supported"};
    }
    return nullopt;
}

// Checks the escape whose backslash is at `start`. With no issue, `*end` is where check_quoted
// goes on reading. It is preset for two-byte escapes such as `\n`; the longer forms overwrite it.
Optional<Issue> check_escape(Str body, size_t start, Quoted kind, size_t* end) {
    if (start + 1 >= body.size()) return Issue{start, 1, "unknown character escape"};
    char e = body[start + 1];
    *end = start + 2;
    switch (e) {
        case 'n':
        case 'r':
        case 't':
        case '\\':
        case '\'':
        case '"': return nullopt;
        case '0':
            if (kind == Quoted::CStr)
                return Issue{start, 2, "null characters in C string literals are not supported"};
            return nullopt;
        case 'x': {
            size_t i = start + 2;
            // Exactly two hex digits are needed. The end of the body or a quote means too few of
            // them, while another character is reported by itself: in `\x4G` just the `G`.
            for (int k = 0; k < 2; ++k, ++i) {
                if (i >= body.size() || body[i] == '"' || body[i] == '\'') {
                    return Issue{start, i - start, "numeric character escape is too short"};
                }
                if (!is_hex_digit(static_cast<unsigned char>(body[i]))) {
                    return Issue{i, 1,
                                 "invalid character in numeric character escape: `" +
                                     describe(body, i) + "`"};
                }
            }
            *end = i;
            // Both digits are known to be valid by now. `\x4a` gives 4 * 16 + 10 = 74.
            uint32_t value = static_cast<uint32_t>(hex_digit_value(body[start + 2])) * 16 +
                             static_cast<uint32_t>(hex_digit_value(body[start + 3]));
            // In character and text literals the value must be ASCII: `\x7F` passes and `\x80`
            // does not. Byte and C strings take values up to `\xFF`.
            if (value > 0x7F && !is_byte_kind(kind) && kind != Quoted::CStr) {
                return Issue{start, 4, "out of range hex escape"};
            }
            if (value == 0 && kind == Quoted::CStr) {
                return Issue{start, 4, "null characters in C string literals are not supported"};
            }
            return nullopt;
        }
        case 'u': return check_unicode_escape(body, start, kind, end);
        case '\n':
        case '\r':
            // A CR counts as a line end only together with the LF after it. Alone it falls through
            // to the unknown escape below.
            if (e == '\r' && (start + 2 >= body.size() || body[start + 2] != '\n')) break;
            // A character or byte literal has to stand for one unit, so a line continuation is
            // refused there.
            if (is_single(kind)) break;
            // A line continuation: the newline and the whitespace after it.
            for (size_t i = start + 1;; ++i) {
                if (i >= body.size() || !strchr(" \t\n\r", body[i])) {
                    *end = i;
                    return nullopt;
                }
            }
        default: break;
    }
    // The escaped character may take several bytes. Decoding it makes the reported range cover the
    // backslash and the whole character.
    size_t len = 0;
    decode_valid_utf8(body, start + 1, &len);
    *end = start + 1 + len;
    return Issue{start, 1 + len, "unknown character escape: `" + describe(body, start + 1) + "`"};
}

Optional<Issue> check_quoted(Str body, Quoted kind) {
    size_t units = 0;
    for (size_t i = 0; i < body.size();) {
        size_t len = 0;
        char32_t c = decode_valid_utf8(body, i, &len);
        ++units;
        if (c == '\\') {
            size_t end = i;
            if (auto issue = check_escape(body, i, kind, &end)) return issue;
            // A line continuation stands for nothing.
            if (body[i + 1] == '\n' || body[i + 1] == '\r') --units;
            i = end;
            continue;
        }
        // An unescaped quote can be in the body because the scanner takes `'''` as a quote
        // character between two quotes. It is refused here, with a message that asks for the
        // escape.
        if (is_single(kind) && (c == '\'' || c == '\n' || c == '\r' || c == '\t')) {
            String what = kind == Quoted::Byte ? "byte" : "character";
            return Issue{i, len,
                         what + " constant must be escaped: `" +
                             (c == '\'' ? "'" : describe(body, i)) + "`"};
        }
        // The CR of a CRLF pair is let through, as token_text later drops it from the token's
        // text.
        if (c == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n')) {
            return Issue{i, 1, "bare CR not allowed in string, use `\\r` instead"};
        }
        if (c >= 0x80 && is_byte_kind(kind)) {
            return Issue{i, len,
                         kind == Quoted::Byte ? "non-ASCII character in byte literal"
                                              : "non-ASCII character in byte string literal"};
        }
        if (c == 0 && kind == Quoted::CStr) {
            return Issue{i, 1, "null characters in C string literals are not supported"};
        }
        i += len;
    }
    if (kind == Quoted::Char && units != 1) {
        return Issue{0, body.size(),
                     units == 0 ? "empty character literal"
                                : "character literal may only contain one codepoint"};
    }
    if (kind == Quoted::Byte && units != 1) {
        return Issue{0, body.size(),
                     units == 0 ? "empty byte literal" : "byte literal may only contain one byte"};
    }
    return nullopt;
}

// Raw bodies have no escapes, so plain bytes are enough. The scan stops at the first non-ASCII
// byte of a byte string, which is therefore the start of a character, as utf8_length needs.
Optional<Issue> check_raw(Str body, Quoted kind) {
    for (size_t i = 0; i < body.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        if (c == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n')) {
            return Issue{i, 1, "bare CR not allowed in raw string"};
        }
        if (c >= 0x80 && kind == Quoted::ByteStr) {
            return Issue{i, utf8_length(body, i), "non-ASCII character in raw byte string literal"};
        }
        if (c == 0 && kind == Quoted::CStr) {
            return Issue{i, 1, "null characters in C string literals are not supported"};
        }
    }
    return nullopt;
}

// The compiler reads source text with CRLF line ends as LF.
String normalized(Str text) {
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops only the CR of a pair: `a\r\nb`, four characters, becomes `a\nb`, three. A lone CR
        // is copied.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// The text a token carries. Most text has no CR and skips the rewriting. Spans are made from
// source offsets, so they still cover the CR bytes that the token's text lacks.
Text token_text(Str text) {
    if (text.find('\r') == Str::npos) return Text(text);
    return Text(normalized(text));
}

// Delimiter::None would also give `]`, so callers must not ask for it. close() makes sure a real
// group is open before it calls this.
char close_of(Delimiter d) {
    return d == Delimiter::Parenthesis ? ')' : d == Delimiter::Brace ? '}' : ']';
}

// Serves a single run(), which moves its result or error out of the members. `stack_[0]` is a base
// frame for the top level, so the buffer in use is always `pending_[stack_.size() - 1]`.
class Lexer {
public:
    // `spans` may be null; tokens and errors then carry the call site.
    Lexer(Str source, SpanTable* spans) : src_(source), spans_(spans) {}

    Result<TokenStream> run() {
        // This has to come before everything else, since the scanners decode without checking. The
        // text is registered with the span table first, so that the error's span falls in this
        // text.
        if (auto bad = first_invalid_utf8()) {
            if (spans_) spans_->begin_text(src_, 0);
            fail(*bad, *bad + 1, "invalid UTF-8 in source text");
            return kestrow::move(*error_);
        }
        // Goes before begin_text, which needs the `origin_` that this sets.
        skip_bom_and_shebang();
        if (spans_) {
            spans_->begin_text(src_, origin_);
            // Most text has a token every few bytes, and a group three spans.
            spans_->reserve(spans_->size() + src_.size() / 3);
        }
        // The base frame and its buffer, which collect the top-level tokens.
        stack_.push_back({});
        pending_.emplace_back();
        while (!error_ && pos_ < src_.size()) step();
        // Text ran out with groups still open. The innermost one is blamed: in `{ (` that is the
        // `(`.
        if (!error_ && stack_.size() > 1) {
            const Frame& open = stack_.back();
            fail(open.open_offset, open.open_offset + 1,
                 "this file contains an unclosed delimiter");
        }
        if (error_) return kestrow::move(*error_);
        return kestrow::move(pending_.front());
    }

private:
    // The tokens of open groups are gathered in per-depth buffers that are
    // reused, and each group gets one exactly sized stream when it closes.
    struct Frame {
        Delimiter delimiter = Delimiter::None;
        size_t open_offset = 0;
        SpanId open = kCallSite;
    };

    // ---- positions

    Optional<size_t> first_invalid_utf8() const {
        // The top bit of each of eight bytes. If none is set, all eight are ASCII and are skipped
        // at once; otherwise the bytes are looked at singly. memcpy reads the word because
        // `src_.data() + i` may not be aligned.
        constexpr uint64_t kHighBits = 0x8080808080808080;
        for (size_t i = 0; i < src_.size();) {
            uint64_t word;
            if (i + 8 <= src_.size() &&
                (memcpy(&word, src_.data() + i, 8), (word & kHighBits) == 0)) {
                i += 8;
                continue;
            }
            if (static_cast<unsigned char>(src_[i]) < 0x80) {
                ++i;
                continue;
            }
            // A length of 0 marks an invalid sequence, and its offset is the result.
            size_t len = utf8_length(src_, i);
            if (len == 0) return i;
            i += len;
        }
        return nullopt;
    }

    void skip_bom_and_shebang() {
        if (src_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
            origin_ = 3;
        }
        // `#!` starts a shebang line unless it opens an inner attribute.
        if (src_.substr(pos_, 2) != "#!") return;
        // Blanks and line ends may stand between `#!` and `[`: `#! [a]` opens an attribute and is
        // left for step(), while `#!/bin/sh` is a shebang line. The loop tests for 0 as well,
        // because strchr also finds its string's terminating NUL.
        size_t i = pos_ + 2;
        while (i < src_.size() && strchr(" \t\r\n", src_[i]) && src_[i] != 0) ++i;
        if (i < src_.size() && src_[i] == '[') return;
        // Stops at the newline, not past it; step() then skips it as whitespace. A shebang line
        // leaves no token.
        size_t eol = src_.find('\n', pos_);
        pos_ = eol == Str::npos ? src_.size() : eol;
    }

    SpanId span(size_t begin, size_t end) { return spans_ ? spans_->add(begin, end) : kCallSite; }

    void fail(size_t begin, size_t end, String message) {
        // Later errors are ignored, so the earliest one is reported. A scanner may return right
        // after this without moving `pos_`, as run() tests `error_` before each step.
        if (error_) return;
        SpanId id = kCallSite;
        if (spans_) id = span(begin, kestrow::min(end, src_.size()));
        error_.emplace(kestrow::move(message), SpanRange::of(id));
    }

    // ---- characters

    char32_t char_at(size_t i, size_t* len = nullptr) const {
        size_t dummy = 0;
        if (!len) len = &dummy;
        // At the end the length is 0, so adding it to an index does not move past the text.
        if (i >= src_.size()) {
            *len = 0;
            return kEof;
        }
        return decode_valid_utf8(src_, i, len);
    }

    // Gives 0 past the end, which a NUL byte in the text gives too. Code that must tell them apart
    // compares the index with `src_.size()`.
    char byte_at(size_t i) const { return i < src_.size() ? src_[i] : '\0'; }

    // Returns the first index at or after `i` that does not continue an identifier. The end of the
    // text stops it through kEof.
    size_t skip_ident_continue(size_t i) const {
        for (;;) {
            if (i < src_.size() && static_cast<unsigned char>(src_[i]) < 0x80) {
                if (!kAsciiIdentContinue[static_cast<unsigned char>(src_[i])]) return i;
                ++i;
                continue;
            }
            size_t len = 0;
            char32_t c = char_at(i, &len);
            if (!is_ident_continue(c)) return i;
            i += len;
        }
    }

    // A literal suffix: an identifier right after the literal.
    size_t skip_suffix(size_t i) const {
        size_t len = 0;
        // Without a suffix the index comes back unchanged. In `1u8`, starting at 1, the result is
        // 3, and the suffix becomes part of the literal token.
        if (!is_ident_start(char_at(i, &len))) return i;
        return skip_ident_continue(i + len);
    }

    // Whether a punctuation character ending at `next` is joined to what
    // follows: only another punctuation character counts (not a comment,
    // a lifetime or a literal).
    bool joint_before(size_t next) const {
        char c = byte_at(next);
        if (!is_punct_char(c)) return false;
        if (c == '/' && (byte_at(next + 1) == '/' || byte_at(next + 1) == '*')) return false;
        return true;
    }

    // Indexed by depth and not by the last buffer: `pending_` keeps the buffers of deeper groups
    // that are already closed.
    void push(TokenTree tt) { pending_[stack_.size() - 1].push_back(kestrow::move(tt)); }

    // The next token of the innermost open group, made in place: most
    // tokens are punctuation and identifiers, and a move each adds up.
    TokenTree& push(TokenTree::Kind kind, SpanId span) {
        // Callers fill in the returned token at once, since a further push to this buffer may move
        // its contents.
        TokenTree& tt = pending_[stack_.size() - 1].emplace_back();
        tt.kind = kind;
        tt.span = span;
        return tt;
    }

    // ---- the main loop

    void step() {
        // Each path either moves `pos_` forward or records an error. The loop in run() relies on
        // that to end.
        unsigned char c = static_cast<unsigned char>(src_[pos_]);
        switch (c) {
            case ' ':
            case '\t':
            case '\n':
            case '\r':
            case '\v':
            case '\f':
                while (++pos_ < src_.size() && is_space(src_[pos_])) {
                }
                return;
            case '/':
                // Comments are tested before punctuation, since `/` is also a punctuation
                // character.
                if (byte_at(pos_ + 1) == '/') return line_comment();
                if (byte_at(pos_ + 1) == '*') return block_comment();
                return punct();
            case '(': return open(Delimiter::Parenthesis);
            case '[': return open(Delimiter::Bracket);
            case '{': return open(Delimiter::Brace);
            case ')':
            case ']':
            case '}': return close(static_cast<char>(c));
            case '\'': return quote();
            case '"': return quoted_literal(pos_, pos_, Quoted::Str);
            case 'r': return prefixed_r(pos_, pos_ + 1, Quoted::Str);
            case 'b': return prefixed(Quoted::Byte, Quoted::ByteStr);
            // Quoted::Char says that there is no single-quoted form: `c'x'` is read as the
            // identifier `c` followed by a character literal.
            case 'c': return prefixed(Quoted::Char, Quoted::CStr);
            default: break;
        }
        if (is_digit(c)) return number();
        if (is_punct_char(static_cast<char>(c))) return punct();
        size_t len = 0;
        char32_t ch = char_at(pos_, &len);
        if (is_ident_start(ch)) return ident(pos_, pos_ + len);
        if (ch == 0x85 || ch == 0x200E || ch == 0x200F || ch == 0x2028 || ch == 0x2029) {
            pos_ += len;  // Unicode pattern whitespace
            return;
        }
        fail(pos_, pos_ + len, "unknown start of token: " + describe(src_, pos_));
    }

    void punct() {
        char c = src_[pos_];
        // `pos_` moves first, because joint_before looks at the byte after the character. `>>=`
        // followed by a space gives three tokens: Joint, Joint, Alone.
        size_t begin = pos_++;
        Spacing spacing = joint_before(pos_) ? Spacing::Joint : Spacing::Alone;
        TokenTree& tt = push(TokenTree::Kind::Punct, span(begin, pos_));
        tt.punct = c;
        tt.spacing = spacing;
    }

    void ident(size_t begin, size_t after_first) {
        pos_ = skip_ident_continue(after_first);
        push(TokenTree::Kind::Ident, span(begin, pos_)).text = src_.substr(begin, pos_ - begin);
    }

    // `r#ident`, `r"..."`, `r#"..."#`, or an identifier starting with r.
    // `at` is where the literal (with any b/c prefix) starts, `r_end` just
    // after the `r`.
    void prefixed_r(size_t at, size_t r_end, Quoted kind) {
        char next = byte_at(r_end);
        size_t len = 0;
        // Tested before raw strings, which may also start with `r#`. `r#a` is an identifier; in
        // `r#"a"#` a quote follows the `#`, and no identifier starts with one.
        if (kind == Quoted::Str && next == '#' && is_ident_start(char_at(r_end + 1, &len))) {
            return raw_ident(at, r_end + 1 + len);
        }
        if (next == '#' || next == '"') return raw_literal(at, r_end, kind);
        return ident(at, r_end);
    }

    void raw_ident(size_t begin, size_t after_first) {
        size_t end = skip_ident_continue(after_first);
        // Skips the `r#` for the comparison only. The token made below keeps it in its text.
        Str word = src_.substr(begin + 2, end - begin - 2);
        if (word == "_" || word == "self" || word == "Self" || word == "super" || word == "crate") {
            // Appended piece by piece: GCC 12 at -O3 misreads the concatenation as an overlapping
            // copy.
            String message = "`";
            message += word;
            message += "` cannot be a raw identifier";
            return fail(begin, end, kestrow::move(message));
        }
        pos_ = end;
        push(TokenTree::ident(src_.substr(begin, end - begin), span(begin, end)));
    }

    // b'x', b"..", br"..", c"..", cr"..", or an identifier.
    void prefixed(Quoted single, Quoted string) {
        size_t begin = pos_;
        char next = byte_at(pos_ + 1);
        if (next == '\'' && single == Quoted::Byte)
            return quoted_literal(begin, begin + 1, Quoted::Byte);
        if (next == '"') return quoted_literal(begin, begin + 1, string);
        // The byte after `br` or `cr` decides, so that `break` and `crate` stay identifiers.
        if (next == 'r' && (byte_at(pos_ + 2) == '"' || byte_at(pos_ + 2) == '#')) {
            return raw_literal(begin, begin + 2, string);
        }
        ident(begin, begin + 1);
    }

    // A literal in quotes with escapes; `quote_at` is its opening quote.
    void quoted_literal(size_t begin, size_t quote_at, Quoted kind) {
        char q = src_[quote_at];
        size_t i = quote_at + 1;
        bool terminated = false;
        if (q == '"') {
            for (;;) {
                // Finds the closing quote. A backslash is skipped with the byte after it, so `\"`
                // does not end the string. If that byte begins a longer character, its other bytes
                // cannot match `"` or `\` in UTF-8.
                i = src_.find_first_of("\"\\", i);
                if (i == Str::npos) break;
                if (src_[i] == '\\') {
                    i += 2;
                    continue;
                }
                terminated = true;
                break;
            }
        } else {
            terminated = scan_single_quoted(i);
        }
        // The end is unknown, so just the prefix and the opening quote are marked.
        if (!terminated) return fail(begin, quote_at + 1, unterminated_message(kind));
        size_t close = i;
        size_t end = skip_suffix(close + 1);
        Str body = src_.substr(quote_at + 1, close - quote_at - 1);
        if (auto issue = check_quoted(body, kind)) {
            // Turns the body offset into a source offset. In `b"a\q"` at 0 the quote is at 1 and
            // the backslash is at 1 in the body, so the error starts at 3.
            size_t b = quote_at + 1 + issue->offset;
            return fail(b, b + kestrow::max<size_t>(issue->length, 1), issue->message);
        }
        pos_ = end;
        push(TokenTree::literal(token_text(src_.substr(begin, end - begin)), span(begin, end)));
    }

    // Scans a single-quoted body from `i` (just past the quote) the way the
    // compiler does; on success `i` is at the closing quote.
    bool scan_single_quoted(size_t& i) const {
        size_t len = 0;
        char32_t first = char_at(i, &len);
        // One character right before a quote is taken whatever it is. This lets `'/'` through,
        // which the loop below would give up on.
        if (first != '\\' && first != kEof && byte_at(i + len) == '\'') {
            i += len;
            return true;
        }
        for (;;) {
            char c = byte_at(i);
            if (i >= src_.size()) return false;
            if (c == '\'') return true;
            // A slash may begin a comment, and a newline not followed by a quote ends the attempt.
            // A stray quote therefore does not swallow the code after it.
            if (c == '/') return false;
            if (c == '\n' && byte_at(i + 1) != '\'') return false;
            i += c == '\\' ? 2 : 1;
            if (i > src_.size()) return false;
        }
    }

    static String unterminated_message(Quoted kind) {
        switch (kind) {
            case Quoted::Char: return "unterminated character literal";
            case Quoted::Byte: return "unterminated byte constant";
            case Quoted::Str: return "unterminated double quote string";
            case Quoted::ByteStr: return "unterminated double quote byte string";
            case Quoted::CStr: return "unterminated C string";
        }
        return "unterminated literal";
    }

    // `r_end` is just past the `r`.
    void raw_literal(size_t begin, size_t r_end, Quoted kind) {
        size_t i = r_end;
        while (byte_at(i) == '#') ++i;
        // The number of `#` that must follow the closing quote.
        size_t hashes = i - r_end;
        if (hashes > 255) {
            return fail(
                begin, i,
                "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
        }
        if (byte_at(i) != '"') {
            // byte_at gives 0 at the end of the text as well, so the index decides between a
            // missing quote and a wrong character.
            if (i >= src_.size()) return fail(begin, i, "unterminated raw string");
            size_t len = 0;
            char_at(i, &len);
            return fail(
                i, i + len,
                "found invalid character; only `#` is allowed in raw string delimitation: " +
                    describe(src_, i));
        }
        size_t body_begin = i + 1;
        size_t close = body_begin;
        for (;; ++close) {
            close = src_.find('"', close);
            if (close == Str::npos) return fail(begin, body_begin, "unterminated raw string");
            // A quote closes the string only if `hashes` many `#` follow it. In `r##"a"#b"##` the
            // second quote has one and the search goes on; the third has two. Any further `#` is
            // left for the next token.
            size_t k = 0;
            while (k < hashes && byte_at(close + 1 + k) == '#') ++k;
            if (k == hashes) break;
        }
        Str body = src_.substr(body_begin, close - body_begin);
        if (auto issue = check_raw(body, kind)) {
            size_t b = body_begin + issue->offset;
            return fail(b, b + kestrow::max<size_t>(issue->length, 1), issue->message);
        }
        size_t end = skip_suffix(close + 1 + hashes);
        pos_ = end;
        push(TokenTree::literal(token_text(src_.substr(begin, end - begin)), span(begin, end)));
    }

    // A lifetime, a label or a character literal.
    void quote() {
        size_t begin = pos_;
        size_t len = 0;
        char32_t first = char_at(begin + 1, &len);
        // With a quote right after the first character, as in `'a'`, it is a character literal.
        // Digits are let in here so that `'1a` gets its own message below.
        bool can_be_lifetime =
            byte_at(begin + 1 + len) != '\'' && (is_ident_start(first) || is_digit(first));
        if (!can_be_lifetime) return quoted_literal(begin, begin, Quoted::Char);
        size_t name = begin + 1;
        size_t third_len = 0;
        // A raw lifetime such as `'r#a`, whose `#` would otherwise end the name after `r`.
        if (first == 'r' && byte_at(name + 1) == '#' &&
            is_ident_start(char_at(name + 2, &third_len))) {
            return lifetime(begin, skip_ident_continue(name + 2 + third_len));
        }
        size_t end = skip_ident_continue(name + len);
        // A longer word closed by a quote, such as `'ab'`, goes the literal way, where
        // check_quoted reports more than one codepoint.
        if (byte_at(end) == '\'') return quoted_literal(begin, begin, Quoted::Char);
        if (is_digit(first)) return fail(begin, end, "lifetimes cannot start with a number");
        lifetime(begin, end);
    }

    void lifetime(size_t begin, size_t end) {
        // A lifetime becomes two tokens, a Joint `'` and an identifier without the quote, each
        // with its own span.
        pos_ = end;
        push(TokenTree::punct_token('\'', Spacing::Joint, span(begin, begin + 1)));
        push(TokenTree::ident(src_.substr(begin + 1, end - begin - 1), span(begin + 1, end)));
    }

    void number() {
        // Reads prefix, digits, fraction or exponent, and suffix before most errors are reported,
        // so that these cover the literal with its suffix.
        size_t begin = pos_;
        size_t i = pos_ + 1;
        int base = 10;
        // Tells whether there was a real digit. Underscores are passed over but do not count, so
        // `0x_` has no digits.
        auto skip_digits = [&](bool hex) {
            bool any = false;
            for (;; ++i) {
                char c = byte_at(i);
                if (c == '_') continue;
                if (hex ? !is_hex_digit(static_cast<unsigned char>(c))
                        : !is_digit(static_cast<unsigned char>(c)))
                    break;
                any = true;
            }
            return any;
        };
        bool empty_int = false;
        bool float_possible = true;
        if (src_[begin] == '0') {
            char p = byte_at(i);
            if (p == 'b' || p == 'o' || p == 'x') {
                base = p == 'b' ? 2 : p == 'o' ? 8 : 16;
                ++i;
                empty_int = !skip_digits(base == 16);
                // Still true after a base prefix, so that `0x1.0` is read as one number and
                // refused as a float below. In `0x1e3` the `e` has already been taken as a hex
                // digit, so that stays an integer.
                float_possible = !empty_int;
            } else if (is_digit(static_cast<unsigned char>(p)) || p == '_') {
                skip_digits(false);
            } else if (p != '.' && p != 'e' && p != 'E') {
                float_possible = false;
            }
        } else {
            skip_digits(false);
        }
        bool is_float = false;
        bool empty_exponent = false;
        auto exponent = [&] {
            ++i;  // the e
            if (byte_at(i) == '+' || byte_at(i) == '-') ++i;
            empty_exponent = !skip_digits(false);
        };
        if (float_possible) {
            char c = byte_at(i);
            size_t len = 0;
            // The point belongs to the number unless another point or an identifier follows: `1.`
            // and `1.5` are floats, while `1..2` and `1.foo` leave the `1` an integer.
            if (c == '.' && byte_at(i + 1) != '.' && !is_ident_start(char_at(i + 1, &len))) {
                is_float = true;
                ++i;
                if (is_digit(static_cast<unsigned char>(byte_at(i)))) {
                    skip_digits(false);
                    if (byte_at(i) == 'e' || byte_at(i) == 'E') exponent();
                }
            } else if (c == 'e' || c == 'E') {
                is_float = true;
                exponent();
            }
        }
        // Marks where the suffix starts, so that the digit check below does not see the 8 in
        // `0b1u8`.
        size_t digits_end = i;
        size_t end = skip_suffix(i);
        if (empty_int) return fail(begin, end, "no valid digits found for number");
        if (empty_exponent) return fail(begin, end, "expected at least one digit in exponent");
        if (is_float && base != 10) {
            const char* name = base == 2 ? "binary" : base == 8 ? "octal" : "hexadecimal";
            return fail(begin, end, String(name) + " float literal is not supported");
        }
        // skip_digits accepted any decimal digit, so `0b12` is one number and the error points at
        // the `2`. Only digits and underscores are left in this range, because floats in these
        // bases were refused above.
        if (base == 2 || base == 8) {
            for (size_t k = begin + 2; k < digits_end; ++k) {
                char d = src_[k];
                if (d != '_' && d - '0' >= base) {
                    return fail(k, k + 1,
                                "invalid digit for a base " + to_string(base) + " literal");
                }
            }
        }
        pos_ = end;
        push(TokenTree::literal(src_.substr(begin, end - begin), span(begin, end)));
    }

    // ---- comments

    void line_comment() {
        size_t begin = pos_;
        size_t eol = src_.find('\n', begin);
        size_t end = eol == Str::npos ? src_.size() : eol;
        pos_ = end;
        char third = byte_at(begin + 2);
        // `//!` and `///` are doc comments; four slashes or more make a plain comment, which
        // leaves no token.
        bool inner = third == '!';
        bool outer = third == '/' && byte_at(begin + 3) != '/';
        if (!inner && !outer) return;
        size_t content_end = end;
        // Drops the CR of a CRLF line end, which would otherwise count as a bare CR in the doc
        // text.
        if (content_end > begin + 3 && src_[content_end - 1] == '\r') --content_end;
        doc_comment(begin, end, src_.substr(begin + 3, content_end - begin - 3), inner);
    }

    void block_comment() {
        size_t begin = pos_;
        char third = byte_at(begin + 2);
        bool inner = third == '!';
        bool outer = third == '*' && byte_at(begin + 3) != '*' && byte_at(begin + 3) != '/';
        size_t depth = 1;
        size_t i = begin + 2;
        while (depth > 0) {
            i = src_.find_first_of("/*", i);
            if (i == Str::npos) {
                return fail(begin, begin + 2,
                            inner || outer ? "unterminated block doc-comment"
                                           : "unterminated block comment");
            }
            if (src_[i] == '/' && byte_at(i + 1) == '*') {
                ++depth;
                i += 2;
            } else if (src_[i] == '*' && byte_at(i + 1) == '/') {
                --depth;
                i += 2;
            } else {
                ++i;
            }
        }
        pos_ = i;
        if (!inner && !outer) return;
        doc_comment(begin, i, src_.substr(begin + 3, i - 2 - (begin + 3)), inner);
    }

    // `#[doc = "..."]` (`#![doc = "..."]` for an inner comment), every token
    // at the comment's span.
    void doc_comment(size_t begin, size_t end, Str content, bool inner) {
        for (size_t k = 0; k < content.size(); ++k) {
            if (content[k] == '\r' && (k + 1 >= content.size() || content[k + 1] != '\n')) {
                // `content` has to be a slice of `src_`, since the position comes from the
                // distance between the two pointers.
                size_t at = content.data() - src_.data() + k;
                return fail(at, at + 1, "bare CR not allowed in doc-comment");
            }
        }
        SpanId id = span(begin, end);
        push(TokenTree::punct_token('#', Spacing::Alone, id));
        if (inner) push(TokenTree::punct_token('!', Spacing::Alone, id));
        TokenStream attr;
        attr.push_back(TokenTree::ident("doc", id));
        attr.push_back(TokenTree::punct_token('=', Spacing::Alone, id));
        attr.push_back(string_literal(token_text(content).view(), id));
        push(TokenTree::group(Delimiter::Bracket, kestrow::move(attr), id));
    }

    // ---- groups

    void open(Delimiter d) {
        // The base frame is counted in `stack_.size()`, so kMaxNesting groups may be open at once
        // and the next one fails.
        if (stack_.size() > static_cast<size_t>(kMaxNesting))
            return fail(pos_, pos_ + 1, "nesting too deep");
        Frame frame;
        frame.delimiter = d;
        frame.open_offset = pos_;
        frame.open = span(pos_, pos_ + 1);
        stack_.push_back(frame);
        // A depth reached before already has a buffer, which close() left empty.
        if (pending_.size() < stack_.size()) pending_.emplace_back();
        ++pos_;
    }

    void close(char c) {
        // With only the base frame left, there is no group to close.
        if (stack_.size() == 1) {
            return fail(pos_, pos_ + 1, String("unexpected closing delimiter: `") + c + "`");
        }
        if (close_of(stack_.back().delimiter) != c) {
            return fail(pos_, pos_ + 1, String("mismatched closing delimiter: `") + c + "`");
        }
        // Copied, because the frame is popped before its values are used.
        Frame frame = stack_.back();
        TokenStream& gathered = pending_[stack_.size() - 1];
        TokenStream tokens;
        // Has to happen before the pop, while the index still means this group's buffer. Clearing
        // it readies it for the next group at this depth. After the pop, push() adds the finished
        // group to the parent.
        tokens.append_moved(gathered.begin(), gathered.end());
        gathered.clear();
        stack_.pop_back();
        SpanId close_id = span(pos_, pos_ + 1);
        SpanId whole = kCallSite;
        if (spans_) whole = spans_->add(frame.open_offset, pos_ + 1);
        ++pos_;
        TokenTree group = TokenTree::group(frame.delimiter, kestrow::move(tokens), whole);
        group.open = frame.open;
        group.close = close_id;
        push(kestrow::move(group));
    }

    Str src_;
    SpanTable* spans_;
    size_t pos_ = 0;
    size_t origin_ = 0;  // where column counting starts (after a BOM)
    Vec<Frame> stack_;
    Vec<TokenStream> pending_;  // by depth
    Optional<Error> error_;
};

}  // namespace

Result<TokenStream> lex(Str source, SpanTable& spans) { return Lexer(source, &spans).run(); }

// For text that is expected to lex. There is no span table, so every token sits at the call site,
// and an error comes back as the stream that internal_error makes instead of as a Result.
TokenStream lex_fixed(Str source) {
    auto lexed = Lexer(source, nullptr).run();
    if (!lexed) return internal_error("lexical error in fixed text: " + lexed.error().message);
    return kestrow::move(lexed).value();
}

}  // namespace kestrow
