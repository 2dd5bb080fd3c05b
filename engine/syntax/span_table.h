// Where the lexer's tokens came from: span ids to line and column.
#pragma once

#include <stdint.h>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/token.h"

namespace kestrow {

// A position in source text: byte offset, 1-based line, 1-based column
// (counted in characters, as rustc prints them).
struct SourcePos {
    uint32_t offset = 0;
    uint32_t line = 1;
    uint32_t column = 1;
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
    SpanTable() : used_(1) { spans_.resize(1); }

    // Spans added from now on are offsets into `text`. Line 1 starts at
    // `origin` (after a byte order mark, which columns do not count).
    void begin_text(Str text, size_t origin);
    // The lexer adds a span for every token: this stays small enough to be
    // inlined, with the growing done elsewhere.
    SpanId add(size_t begin, size_t end) {
        if (used_ == spans_.size()) grow(used_ + 1);
        spans_[used_] = {static_cast<uint32_t>(begin), static_cast<uint32_t>(end)};
        return static_cast<SpanId>(used_++);
    }
    void reserve(size_t n) {
        if (n > spans_.size()) spans_.resize(n);
    }

    SourceSpan operator[](SpanId id) const;
    size_t size() const { return used_; }

private:
    struct Offsets {
        uint32_t begin;
        uint32_t end;
    };
    struct Lines {
        SpanId first_id;       // the first span into this text
        Vec<uint32_t> starts;  // offset of each line's first byte
        // Offsets of the bytes that continue a UTF-8 sequence: a column is
        // the bytes from the line start less those. None in ASCII text.
        Vec<uint32_t> continuations;
    };

    SourcePos position(const Lines& lines, uint32_t offset) const;
    void grow(size_t at_least);

    Vec<Offsets> spans_;  // the first `used_` are handed out
    size_t used_;
    Vec<Lines> texts_;
};

}  // namespace kestrow
