// Placing printed expansions into the source text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/std_bridge.h"
#include "cli/text_edits.h"

namespace kestrow::cli {
namespace {

TEST(IndentLines, IndentsEveryLineButTheFirstAndWritesTheFileLineBreaks) {
    struct Case {
        std::string_view text, indent, line_break, want;
    };
    const Case cases[] = {
        {"", "    ", "\n", ""},
        {"a", "    ", "\n", "a"},
        {"a\nb", "    ", "\n", "a\n    b"},
        // Empty lines stay empty; a trailing line break leaves an empty last line.
        {"a\n\nb\n", "\t", "\n", "a\n\n\tb\n"},
        {"\n", "  ", "\n", "\n"},
        // `\r\n` and `\n` both become the file's line break; a lone `\r` is text.
        {"a\r\nb\nc", "  ", "\r\n", "a\r\n  b\r\n  c"},
        {"a\rb\nc\r", "", "\n", "a\rb\nc"},
        {"a\r\n\r\nb", " ", "\n", "a\n\n b"},
        {"one\ntwo", "", "\r\n", "one\r\ntwo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indent_lines(c.text, c.indent, c.line_break), c.want)
            << "text: " << testing::PrintToString(std::string(c.text));
    }
}

}  // namespace
}  // namespace kestrow::cli
