/*
 * Draws an error message and its source span as a block of text in rustc's style.
 * render_diagnostic sizes the line-number column, writes the header, then passes the span to
 * single_line or multi_line, which append to the same Printer buffer. Positions arrive as byte
 * offsets and display_column turns them into screen columns just before drawing.
 */
#include "cli/diagnostic.h"

#include <algorithm>
#include <vector>

namespace kestrow::cli {

namespace {

// Used both for the printed text and for counting columns; the two must agree or the carets drift
// away from their characters.
constexpr std::size_t kTabWidth = 4;
// A span over more lines than this shows its first and last lines only.
constexpr std::uint32_t kMaxShownLines = 6;

// One source line: where it starts and its text without the line break.
struct Line {
    std::uint32_t number = 1;
    std::size_t start = 0;
    std::string_view text;
};

// `number` is taken on trust and not counted from the source. An offset on a line break belongs to
// the line it ends, because the backward search starts one byte earlier.
Line line_at(std::string_view source, std::size_t offset, std::uint32_t number) {
    offset = std::min(offset, source.size());
    std::size_t start = 0;
    // At offset 0 the subtraction below would wrap round and search the whole source.
    if (offset > 0) {
        std::size_t newline = source.rfind('\n', offset - 1);
        if (newline != std::string_view::npos) start = newline + 1;
    }
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return {number, start, text};
}

// The line after `line`, if there is one.
bool next_line(std::string_view source, Line& line) {
    std::size_t end = source.find('\n', line.start);
    if (end == std::string_view::npos) return false;
    line = line_at(source, end + 1, line.number + 1);
    return true;
}

// UTF-8 continuation bytes have the form 10xxxxxx; leaving them out counts each code point once.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Screen columns from the start of the line to `offset` (tabs are four).
std::size_t display_column(const Line& line, std::size_t offset) {
    std::size_t column = 0;
    // Clamped at both ends: an offset before the line gives 0, one past its text gives the full
    // width. After a tab and one letter the column is 4 + 1 = 5.
    std::size_t upto = std::min(offset - std::min(offset, line.start), line.text.size());
    for (std::size_t i = 0; i < upto; ++i) {
        unsigned char c = static_cast<unsigned char>(line.text[i]);
        if (c == '\t') {
            column += kTabWidth;
        } else if (!is_continuation(c)) {
            ++column;
        }
    }
    return column;
}

std::string display_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out.append(kTabWidth, ' ');
        } else {
            out += c;
        }
    }
    return out;
}

// Collects the output in one string. `width_` is the number of digits kept for line numbers, so
// that all the bars stand in one column.
class Printer {
public:
    Printer(std::size_t width) : width_(width) {}

    void gutter() {
        out_.append(width_ + 1, ' ');
        out_ += '|';
    }
    void source_line(std::uint32_t number, std::string_view marks, std::string_view text) {
        std::string n = std::to_string(number);
        // The number must not have more digits than `width_`, or this subtraction wraps;
        // render_diagnostic takes the width from the larger line number.
        out_.append(width_ - n.size(), ' ');
        out_ += n;
        out_ += " |";
        // Trailing spaces are trimmed afterwards, so an empty source line ends right at its bar.
        std::string body = std::string(marks) + display_text(text);
        while (!body.empty() && body.back() == ' ') body.pop_back();
        if (!body.empty()) out_ += ' ' + body;
        out_ += '\n';
    }
    void annotation(std::string_view marks) {
        gutter();
        out_ += ' ';
        out_ += marks;
        out_ += '\n';
    }
    void elision() { out_ += "...\n"; }
    std::string& out() { return out_; }

private:
    std::size_t width_;
    std::string out_;
};

// `lead`, then `underscores` underscores, then `^`.
std::string underline(char lead, std::size_t underscores) {
    std::string marks(underscores + 2, '_');
    marks.front() = lead;
    marks.back() = '^';
    return marks;
}

void single_line(Printer& p, const Line& line, std::size_t from, std::size_t to) {
    p.source_line(line.number, "", line.text);
    // An empty span still gets one caret, so the position stays visible.
    std::size_t carets = to > from ? to - from : 1;
    p.annotation(std::string(from, ' ') + std::string(carets, '^'));
}

// True when nothing but spaces and tabs stands before the offset, which decides whether `/` can
// open the drawing.
bool starts_line(const Line& line, std::size_t offset) {
    for (std::size_t i = line.start; i < offset && i - line.start < line.text.size(); ++i) {
        char c = line.text[i - line.start];
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// rustc's drawing: `/` (or an underline up to the first character) on the
// first line, `|` down the side, and `|___^` under the last character.
void multi_line(std::string_view source, Printer& p, const Line& first, const SourcePos& begin,
                const SourcePos& end) {
    std::size_t start_column = display_column(first, begin.offset);
    bool at_line_start = starts_line(first, begin.offset);
    p.source_line(first.number, at_line_start ? "/ " : "  ", first.text);
    // Source text is shifted by the two characters of the margin, and with start_column + 1
    // underscores the caret lands at index start_column + 2, under the first character of the
    // span.
    if (!at_line_start) p.annotation(underline(' ', start_column + 1));

    std::uint32_t lines = end.line - begin.line + 1;
    Line line = first;
    while (line.number < end.line && next_line(source, line)) {
        bool head = line.number - begin.line < kMaxShownLines / 2;
        bool tail = end.line - line.number < kMaxShownLines / 2;
        if (lines <= kMaxShownLines || head || tail) {
            p.source_line(line.number, "| ", line.text);
        } else if (end.line - line.number == kMaxShownLines / 2) {
            p.elision();
        }
    }
    // `line` is now the last line reached. The end is exclusive, so a closing `}` in the first
    // column gives 1 and `|_^`, with the caret under the brace.
    std::size_t last_column = display_column(line, end.offset);
    p.annotation(underline('|', last_column > 0 ? last_column : 1));
}

}  // namespace

// A message of several lines goes on under its first, as rustc indents it.
std::string render_plain_error(std::string_view message) {
    std::string out = "error: ";
    for (char c : message) {
        out += c;
        // Seven spaces, the width of `error: `.
        if (c == '\n') out += "       ";
    }
    return out + "\n";
}

std::string render_diagnostic(std::string_view source, std::string_view file_name,
                              const Diagnostic& d) {
    SourcePos begin = d.begin;
    SourcePos end = d.end;
    // A reversed span shrinks to an empty one at its beginning.
    if (end.offset < begin.offset) end = begin;
    std::size_t width = std::to_string(std::max(begin.line, end.line)).size();

    Printer p(width);
    // Refers to the printer's own buffer, so direct appends and the printer's calls come out in
    // the order they are made.
    std::string& out = p.out();
    out += render_plain_error(d.message);
    out.append(width, ' ');
    out += "--> " + std::string(file_name) + ":" + std::to_string(begin.line) + ":" +
           std::to_string(begin.column) + "\n";
    p.gutter();
    out += '\n';

    Line first = line_at(source, begin.offset, begin.line);
    if (end.line == begin.line) {
        single_line(p, first, display_column(first, begin.offset),
                    display_column(first, end.offset));
    } else {
        multi_line(source, p, first, begin, end);
    }
    if (!d.help.empty()) {
        // Puts the `=` in the same column as the bars.
        out.append(width + 1, ' ');
        out += "= help: " + d.help + "\n";
    }
    out += '\n';
    // `out` is a reference to a member, so without the move the return would copy the string.
    return std::move(out);
}

}  // namespace kestrow::cli
