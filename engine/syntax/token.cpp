#include "syntax/token.h"

#include <stdio.h>
#include <string.h>

#include "base/format.h"
#include "base/sort.h"
#include "syntax/literal.h"

namespace kestrow {

TokenTree& TokenTree::operator=(const TokenTree& other) {
    if (this != &other) *this = TokenTree(other);
    return *this;
}

// Every member is listed here, as in the copy constructor.
TokenTree& TokenTree::operator=(TokenTree&& other) noexcept {
    kind = other.kind;
    punct = other.punct;
    spacing = other.spacing;
    delimiter = other.delimiter;
    span = other.span;
    open = other.open;
    close = other.close;
    text = kestrow::move(other.text);
    stream = kestrow::move(other.stream);
    return *this;
}

namespace {

// Words that are keywords only where the grammar expects them (`union`
// before an item's name, `raw` in `&raw const`, ...) and names elsewhere.
bool is_weak_keyword(Str word) {
    static constexpr Str kWeak[] = {"union", "macro_rules", "auto", "default", "raw", "safe"};
    for (Str w : kWeak) {
        if (word == w) return true;
    }
    return false;
}

// `r#word`, and `word` a name (a raw identifier is never a keyword). Out of
// line, is_ident's common path stays a length test and a memcmp.
[[gnu::noinline]] bool is_raw_spelling_of(Str text, Str word) {
    return text.starts_with("r#") && text.substr(2) == word && !is_keyword(word) &&
           !is_weak_keyword(word);
}

}  // namespace

bool TokenTree::is_ident(Str word) const {
    if (kind != Kind::Ident) return false;
    const Str t = text.view();
    // Nearly every comparison is decided by the length alone.
    if (t.size() == word.size()) return memcmp(t.data(), word.data(), t.size()) == 0;
    return t.size() == word.size() + 2 && is_raw_spelling_of(t, word);
}

Str TokenTree::ident_name() const {
    const Str t = text.view();
    return kind == Kind::Ident && t.size() > 2 && t.starts_with("r#") ? t.substr(2) : t;
}

TokenTree TokenTree::ident(Text text, SpanId span) {
    TokenTree tt;
    tt.kind = Kind::Ident;
    tt.text = kestrow::move(text);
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
    tt.text = kestrow::move(text);
    tt.span = span;
    return tt;
}

TokenTree TokenTree::group(Delimiter delimiter, TokenStream stream, SpanId span) {
    TokenTree tt;
    tt.kind = Kind::Group;
    tt.delimiter = delimiter;
    tt.stream = kestrow::move(stream);
    tt.span = span;
    tt.open = span;
    tt.close = span;
    return tt;
}

SpanRange SpanRange::of(const TokenStream& ts) {
    if (ts.empty()) return {};
    return {ts.front().first_span(), ts.back().last_span()};
}

void append(TokenStream& to, const TokenStream& from) { append(to, from.begin(), from.end()); }

void append(TokenStream& to, const TokenTree* first, const TokenTree* last) {
    to.append(first, last);
}

void append(TokenStream& to, TokenStream&& from) {
    // Taking over `from`'s buffer would drop room made in `to` beforehand.
    if (to.empty() && to.capacity() < from.size()) {
        to = kestrow::move(from);
        return;
    }
    to.append_moved(kestrow::move(from));
}

void append(TokenStream& to, TokenTree tt) { to.push_back(kestrow::move(tt)); }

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

namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Printable ASCII that stands for itself in a string literal.
bool is_plain(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

}  // namespace

TokenTree string_literal(Str value, SpanId span) {
    String text;
    text.reserve(value.size() + 2);
    text += '"';
    for (size_t i = 0; i < value.size();) {
        // Messages and docs are mostly plain text: copy it in runs.
        size_t run = i;
        while (run < value.size() && is_plain(value[run])) ++run;
        text.append(value.substr(i, run - i));
        i = run;
        if (i == value.size()) break;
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
                    snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                    text += buf;
                } else {
                    append_utf8(c, text);
                }
        }
    }
    text += '"';
    return TokenTree::literal(kestrow::move(text), span);
}

TokenTree raw_string_literal(Str value, SpanId span) {
    // A carriage return may not stand bare in a raw string, and anything
    // that is not UTF-8 cannot be written raw: the escaped form says the same.
    size_t probe = 0;
    while (probe < value.size()) {
        if (value[probe] == '\r' || decode_utf8(value, probe) == 0xFFFD)
            return string_literal(value, span);
    }
    // The literal ends at the first quote followed by as many hashes as it
    // opened with, so use one more than the longest run after any quote.
    size_t hashes = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '"') continue;
        size_t run = 0;
        while (i + 1 + run < value.size() && value[i + 1 + run] == '#') ++run;
        hashes = kestrow::max(hashes, run + 1);
    }
    String fence(hashes, '#');
    String text;
    text.reserve(value.size() + 2 * hashes + 3);
    text += 'r';
    text += fence;
    text += '"';
    text += value;
    text += '"';
    text += fence;
    return TokenTree::literal(kestrow::move(text), span);
}

TokenTree int_literal(uint64_t value, Str suffix, SpanId span) {
    String text = to_string(value);
    text += suffix;
    return TokenTree::literal(kestrow::move(text), span);
}

bool is_keyword(Str word) {
    static constexpr Str kKeywords[] = {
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
    // Every identifier is checked, often more than once. A keyword fits in
    // eight bytes, so the words are compared as integers, zero-padded (a
    // word holding a NUL, which only garbage input has, would be ambiguous).
    constexpr size_t kMaxLength = sizeof(uint64_t);
    static_assert([] {
        for (Str w : kKeywords) {
            if (w.size() > kMaxLength) return false;
        }
        return true;
    }());
    constexpr size_t kCount = sizeof kKeywords / sizeof kKeywords[0];
    struct Packed {
        uint64_t words[kCount];
    };
    auto pack = [](Str w) {
        uint64_t packed = 0;
        memcpy(&packed, w.data(), w.size());
        return packed;
    };
    static const auto packed = [pack] {
        Packed p{};
        for (size_t i = 0; i < kCount; ++i) p.words[i] = pack(kKeywords[i]);
        sort(p.words, p.words + kCount);
        return p;
    }();
    if (word.size() > kMaxLength || word.find('\0') != Str::npos) return false;
    return binary_search(packed.words, packed.words + kCount, pack(word));
}

bool is_plain_ident(const TokenTree& tt) { return tt.is_ident() && !is_keyword(tt.text); }

bool names(const TokenStream& ts, Str ident) {
    for (const TokenTree& tt : ts) {
        if (tt.is_group() ? names(tt.stream, ident) : tt.is_ident(ident)) return true;
    }
    return false;
}

}  // namespace kestrow
