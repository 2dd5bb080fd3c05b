/*
 * Joins all pieces into one text with marker lines between them, runs the formatter on it once and
 * cuts the result at the markers again. The caller's pieces are overwritten only after the
 * formatter has returned text and the number of pieces matches. Every earlier exit leaves them
 * alone and, except where there is nothing to do, returns a message.
 */
#include "cli/render.h"

namespace kestrow::cli {

namespace {

// A line comment rustfmt keeps where it stands, between items.
constexpr std::string_view kMarker = "// @kestrow-expand: next piece@";

void trim_line_breaks(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == '\n' || text[start] == '\r')) ++start;
    text.erase(0, start);
}

// The formatted text cut at the marker lines; nothing unless there are
// exactly `count` pieces.
std::optional<std::vector<std::string>> split_pieces(const std::string& text, std::size_t count) {
    // Starts with one piece because n markers separate n + 1 pieces.
    std::vector<std::string> pieces(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        // Leading blanks are skipped so that a marker the formatter has indented still counts.
        std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line.substr(first) == kMarker) {
            pieces.emplace_back();
        } else {
            pieces.back().append(line);
            pieces.back() += '\n';
        }
        start = end + 1;
    }
    // A lost or doubled marker changes the count, and the pieces could then no longer be matched
    // to their places.
    if (pieces.size() != count) return std::nullopt;
    for (std::string& piece : pieces) trim_line_breaks(piece);
    return pieces;
}

}  // namespace

std::string format_pieces(std::vector<std::string>& pieces, const Formatter& format) {
    // Calling an empty std::function would throw.
    if (!format || pieces.empty()) return "";
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            joined += '\n';
            joined += kMarker;
            joined += '\n';
        }
        joined += pieces[i];
    }
    joined += '\n';
    Formatted formatted = format(joined);
    if (!formatted.text)
        return "rustfmt could not format the expansion (" + formatted.error +
               "); it is printed unformatted";
    auto split = split_pieces(*formatted.text, pieces.size());
    if (!split) return "rustfmt moved the expansion's markers; it is printed unformatted";
    pieces = std::move(*split);
    return "";
}

}  // namespace kestrow::cli
