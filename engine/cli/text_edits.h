// Splicing expansions into the original text: every byte outside the
// edited ranges is copied unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrow::cli {

// Replace [begin, end) with `text`; an insertion has begin == end.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

// The edits must not overlap; they are applied in order of position, and
// insertions at one offset keep the order they were given in.
std::string apply_edits(std::string_view source, std::vector<Edit> edits);

// The whitespace before `offset` on its line when nothing else precedes
// it there, else empty: the indentation new lines written there take.
std::string indentation_at(std::string_view source, std::size_t offset);

// Where text following an item that ends at `end` goes: the end of the line
// when only blanks or a line comment follow on it, else `end` itself.
std::size_t insertion_point(std::string_view source, std::size_t end);

// [begin, end) widened to whole lines when nothing else stands on them
// (the line break included), or else to the blanks after it: what removing
// an attribute should take away.
struct Range {
    std::size_t begin;
    std::size_t end;
};
Range removal_range(std::string_view source, std::size_t begin, std::size_t end);

// "\n" or "\r\n", as the source writes its line breaks.
std::string_view line_break_of(std::string_view source);

// `text` with `indent` in front of every line but the first (and none on
// empty lines), and its line breaks written as `line_break`.
std::string indent_lines(std::string_view text, std::string_view indent,
                         std::string_view line_break);

}  // namespace kestrow::cli
