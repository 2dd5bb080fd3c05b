// Rust source text to token trees, as the compiler would hand them to a
// procedural macro: comments dropped, doc comments turned into `#[doc = ...]`
// attributes, lifetimes as a joint `'` and an identifier.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "syntax/error.h"
#include "syntax/token.h"

namespace kestrow {

// A position in source text: byte offset, 1-based line, 1-based column
// (counted in characters, as rustc prints them).
struct SourcePos {
    std::uint32_t offset = 0;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

// Where one token came from: [begin, end).
struct SourceSpan {
    SourcePos begin;
    SourcePos end;
};

// Span ids handed out by the lexer. Id 0 (the call site) maps to the start
// of the text.
class SpanTable {
public:
    SpanTable() : spans_(1) {}
    SpanId add(SourceSpan span) {
        spans_.push_back(span);
        return static_cast<SpanId>(spans_.size() - 1);
    }
    const SourceSpan& operator[](SpanId id) const { return spans_[id < spans_.size() ? id : 0]; }
    std::size_t size() const { return spans_.size(); }
    void reserve(std::size_t n) { spans_.reserve(n); }

private:
    std::vector<SourceSpan> spans_;
};

// Lexes `source`, recording every token's position in `spans` (each group
// gets three ids: whole, open, close). A lexical error is reported at the
// offending character with a span added to `spans`.
Result<TokenStream> lex(std::string_view source, SpanTable& spans);

// For templates and tests: lexes text that is known to be valid, with every
// span the call site. A lexical error is an internal error.
TokenStream lex_fixed(std::string_view source);

}  // namespace kestrow
