// Where the lexer's tokens came from: span ids to line and column.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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
// of the text, and so does an id the table never handed out.
//
// A span is kept as two byte offsets; lines and columns are worked out when
// asked for, from the line starts of its text, so that lexing a large file
// neither counts characters nor stores positions for every token.
class SpanTable {
public:
    SpanTable() : spans_(1), used_(1) {}

    // Spans added from now on are offsets into `text`. Line 1 starts at
    // `origin` (after a byte order mark, which columns do not count).
    void begin_text(std::string_view text, std::size_t origin);
    // The lexer adds a span for every token: this stays small enough to be
    // inlined, with the growing done elsewhere.
    SpanId add(std::size_t begin, std::size_t end) {
        if (used_ == spans_.size()) grow(used_ + 1);
        spans_[used_] = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
        return static_cast<SpanId>(used_++);
    }
    void reserve(std::size_t n) {
        if (n > spans_.size()) spans_.resize(n);
    }

    SourceSpan operator[](SpanId id) const;
    std::size_t size() const { return used_; }

private:
    struct Offsets {
        std::uint32_t begin;
        std::uint32_t end;
    };
    struct Lines {
        SpanId first_id;                    // the first span into this text
        std::vector<std::uint32_t> starts;  // offset of each line's first byte
        // Offsets of the bytes that continue a UTF-8 sequence: a column is
        // the bytes from the line start less those. None in ASCII text.
        std::vector<std::uint32_t> continuations;
    };

    SourcePos position(const Lines& lines, std::uint32_t offset) const;
    void grow(std::size_t at_least);

    std::vector<Offsets> spans_;  // the first `used_` are handed out
    std::size_t used_;
    std::vector<Lines> texts_;
};

}  // namespace kestrow
