/*
 * Works on byte offsets into the source text: finds where edits should begin and end, and builds
 * the edited copy. indentation_at, insertion_point and removal_range look at the lines around the
 * given offsets, through line_start and line_end; those offsets must not exceed the source size.
 * apply_edits takes the finished edits in one pass, with offsets that refer to the original text,
 * so a replacement does not shift the ones after it.
 */
#include "cli/text_edits.h"

#include <algorithm>

namespace kestrow::cli {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t line_start(std::string_view source, std::size_t offset) {
    while (offset > 0 && source[offset - 1] != '\n') --offset;
    return offset;
}

// The offset of the line break ending the line at `offset` (or the end).
std::size_t line_end(std::string_view source, std::size_t offset) {
    std::size_t end = source.find('\n', offset);
    if (end == std::string_view::npos) return source.size();
    // The \r of a CRLF break belongs to the break, not to the line.
    if (end > offset && source[end - 1] == '\r') --end;
    return end;
}

bool only_blanks(std::string_view text) { return std::all_of(text.begin(), text.end(), is_blank); }

}  // namespace

std::string apply_edits(std::string_view source, std::vector<Edit> edits) {
    // A plain std::sort could swap insertions that share an offset.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t grow = 0;
    for (const Edit& e : edits) grow += e.text.size();
    out.reserve(source.size() + grow);
    // The source offset up to which bytes have been copied or replaced. With `abcdef`, replacing
    // [1, 3) by `X` and inserting `Y` at 4 appends `a`, `X`, `d`, `Y`, `ef`.
    std::size_t copied = 0;
    for (const Edit& e : edits) {
        std::size_t begin = std::clamp(e.begin, copied, source.size());
        out.append(source.substr(copied, begin - copied));
        out += e.text;
        copied = std::max(begin, std::min(e.end, source.size()));
    }
    out.append(source.substr(copied));
    return out;
}

std::string indentation_at(std::string_view source, std::size_t offset) {
    std::size_t start = line_start(source, offset);
    std::string_view before = source.substr(start, offset - start);
    return only_blanks(before) ? std::string(before) : std::string();
}

std::size_t insertion_point(std::string_view source, std::size_t end) {
    std::size_t stop = line_end(source, end);
    std::string_view rest = source.substr(end, stop - end);
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    bool line_comment = rest.substr(i, 2) == "//";
    // Code after the item, as in `struct A; struct B;`, keeps the point at `end`, between the two.
    return i == rest.size() || line_comment ? stop : end;
}

Range removal_range(std::string_view source, std::size_t begin, std::size_t end) {
    std::size_t start = line_start(source, begin);
    std::size_t stop = line_end(source, end);
    bool alone = only_blanks(source.substr(start, begin - start)) &&
                 only_blanks(source.substr(end, stop - end));
    if (alone) {
        // Searching from `stop` passes over a \r. In `  #[a]\nstruct S;` the range [2, 6) becomes
        // [0, 7); in `#[a] struct S;` the range [0, 4) becomes [0, 5) further down.
        std::size_t after = source.find('\n', stop);
        return {start, after == std::string_view::npos ? source.size() : after + 1};
    }
    while (end < stop && is_blank(source[end])) ++end;
    return {begin, end};
}

std::string_view line_break_of(std::string_view source) {
    // Only the first break is examined; a source without one gets \n.
    std::size_t newline = source.find('\n');
    return newline != std::string_view::npos && newline > 0 && source[newline - 1] == '\r' ? "\r\n"
                                                                                           : "\n";
}

std::string indent_lines(std::string_view text, std::string_view indent,
                         std::string_view line_break) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    bool first = true;
    // The `<=` lets a text that ends in a break yield a last, empty line, so that break is kept.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!first) out += line_break;
        if (!first && !line.empty()) out += indent;
        out += line;
        first = false;
        if (end == text.size()) break;
        start = end + 1;
    }
    return out;
}

}  // namespace kestrow::cli
