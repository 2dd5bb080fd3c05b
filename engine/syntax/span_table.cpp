/*
 * Records where each text's lines start and turns span ids back into lines and columns on request.
 * begin_text must run before that text's spans are added, because the next free id marks where its
 * spans begin. A lookup finds the text by id, then the line by offset.
 */
#include "syntax/span_table.h"

#include <string.h>

#include "base/sort.h"

namespace kestrow {

void SpanTable::begin_text(Str text, size_t origin) {
    Lines lines;
    lines.first_id = static_cast<SpanId>(used_);
    lines.starts.push_back(static_cast<uint32_t>(origin));
    for (size_t at = text.find('\n'); at != Str::npos; at = text.find('\n', at + 1)) {
        lines.starts.push_back(static_cast<uint32_t>(at + 1));
    }
    // ASCII is skipped eight bytes at a time.
    constexpr uint64_t kHighBits = 0x8080808080808080;
    for (size_t i = origin; i < text.size();) {
        uint64_t word;
        // The length test comes first so the load stays inside the text; memcpy allows any
        // alignment.
        if (i + 8 <= text.size() && (memcpy(&word, text.data() + i, 8), (word & kHighBits) == 0)) {
            i += 8;
            continue;
        }
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            lines.continuations.push_back(static_cast<uint32_t>(i));
        }
        ++i;
    }
    texts_.push_back(kestrow::move(lines));
}

void SpanTable::grow(size_t at_least) { spans_.resize(kestrow::max(at_least, 2 * spans_.size())); }

SourcePos SpanTable::position(const Lines& lines, uint32_t offset) const {
    SourcePos pos;
    pos.offset = offset;
    if (offset < lines.starts.front()) return pos;  // within a byte order mark
    // An offset equal to a line start belongs to that line, hence upper_bound less one.
    auto line = upper_bound(lines.starts.begin(), lines.starts.end(), offset) - 1;
    uint32_t start = *line;
    auto continued = [&](uint32_t at) {
        return lower_bound(lines.continuations.begin(), lines.continuations.end(), at);
    };
    pos.line = static_cast<uint32_t>(line - lines.starts.begin()) + 1;
    // The difference of the two counts is the continuation bytes between line start and offset.
    // With `é=` at offset 0, `=` has offset 2: 2 - 0 + 1 - (1 - 0) gives column 2.
    pos.column = offset - start + 1 - static_cast<uint32_t>(continued(offset) - continued(start));
    return pos;
}

SourceSpan SpanTable::operator[](SpanId id) const {
    if (id == kCallSite || id >= used_) return {};
    // The text the span points into: the last one begun before it.
    auto text = upper_bound(texts_.begin(), texts_.end(), id,
                            [](SpanId i, const Lines& lines) { return i < lines.first_id; });
    if (text == texts_.begin()) return {};
    const Lines& lines = *(text - 1);
    Offsets offsets = spans_[id];
    return {position(lines, offsets.begin), position(lines, offsets.end)};
}

}  // namespace kestrow
