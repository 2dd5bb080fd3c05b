// rustc's way of printing an error at a span of source text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/diagnostic.h"
#include "tests/test_support.h"

namespace kestrow::cli {
namespace {

using test::position_at;

// The diagnostic for the first occurrence of `needle` in `text`.
std::string render_at(std::string_view text, std::string_view needle, std::string help = "") {
    // Takes the first match only, so a needle must not occur earlier in the text than the place
    // meant.
    std::size_t begin = text.find(needle);
    EXPECT_NE(begin, std::string_view::npos) << needle;
    // The end is the position just past the needle: `<T>` at column 15 ends at column 18, which
    // gives three carets.
    Diagnostic d{"something is wrong", position_at(text, begin),
                 position_at(text, begin + needle.size()), std::move(help)};
    return render_diagnostic(text, "src/lib.rs", d);
}

TEST(CliDiagnostic, CaretsUnderTheWholeSpanOnOneLine) {
    EXPECT_EQ(render_at("mod m {\n    struct Foo<T>(T);\n}\n", "<T>"), R"(error: something is wrong
 --> src/lib.rs:2:15
  |
2 |     struct Foo<T>(T);
  |               ^^^

)");
}

TEST(CliDiagnostic, TabsAndWideCharactersBeforeTheSpan) {
    // rustc shows a tab as four spaces; a column counts characters.
    EXPECT_EQ(render_at("\tlet é = x;\n", "x"), R"(error: something is wrong
 --> src/lib.rs:1:10
  |
1 |     let é = x;
  |             ^

)");
}

TEST(CliDiagnostic, SpanFromTheStartOfALineOverSeveralLines) {
    // A span that begins its line is opened by a slash beside the text, with no underline row for
    // its start.
    EXPECT_EQ(render_at("// x\nstruct A {\n    a: u8,\n}\n", "struct A {\n    a: u8,\n}"),
              R"(error: something is wrong
 --> src/lib.rs:2:1
  |
2 | / struct A {
3 | |     a: u8,
4 | | }
  | |_^

)");
}

TEST(CliDiagnostic, SpanFromTheMiddleOfALineOverSeveralLines) {
    // Text stands before the span on its first line, so an extra row of underscores leads to the
    // start column.
    EXPECT_EQ(render_at("fn f() {\n    g();\n}\n", "{\n    g();\n}"), R"(error: something is wrong
 --> src/lib.rs:1:8
  |
1 |   fn f() {
  |  ________^
2 | |     g();
3 | | }
  | |_^

)");
}

TEST(CliDiagnostic, LongSpansShowTheirEnds) {
    std::string text = "struct A {\n";
    for (int i = 0; i < 20; ++i) text += "    f" + std::to_string(i) + ": u8,\n";
    text += "}\n";
    // Leaves off the final line feed so that the span ends on the brace.
    std::string out = render_at(text, text.substr(0, text.size() - 1));
    EXPECT_NE(out.find(" 2 | |     f0: u8,\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n...\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("f10"), std::string::npos) << out;
    EXPECT_NE(out.find("21 | |     f19: u8,\n22 | | }\n   | |_^\n"), std::string::npos) << out;
}

TEST(CliDiagnostic, GutterWidensForLongLineNumbers) {
    std::string text(9, '\n');
    text += "struct X;\n";
    EXPECT_EQ(render_at(text, "X"), R"(error: something is wrong
  --> src/lib.rs:10:8
   |
10 | struct X;
   |        ^

)");
}

TEST(CliDiagnostic, HelpNoteEmptySpanAndLineBreaks) {
    // The carriage returns must not reach the printed line.
    std::string with_help = render_at("struct A;\r\nstruct B;\r\n", "B", "message: it broke");
    EXPECT_EQ(with_help,
              "error: something is wrong\n --> src/lib.rs:2:8\n  |\n2 | struct B;\n  |        ^\n"
              "  = help: message: it broke\n\n");
    // An empty span still gets a caret.
    std::string text = "struct A {";
    // Begin and end are both just past the ten characters, at column 11, where the caret is
    // expected.
    Diagnostic d{"unclosed", position_at(text, text.size()), position_at(text, text.size()), ""};
    EXPECT_EQ(render_diagnostic(text, "a.rs", d),
              "error: unclosed\n --> a.rs:1:11\n  |\n1 | struct A {\n  |           ^\n\n");
}

// The lines after a message's first stand under its text, as rustc puts them.
TEST(CliDiagnostic, MessageOfSeveralLines) {
    std::string text = "struct A;";
    // The second line of the message is indented by seven spaces, the width of `error: `.
    Diagnostic d{"it broke\n= help: mend it", position_at(text, 7), position_at(text, 8), ""};
    EXPECT_EQ(render_diagnostic(text, "a.rs", d),
              "error: it broke\n       = help: mend it\n --> a.rs:1:8\n  |\n1 | struct "
              "A;\n  |        ^\n\n");
}

}  // namespace
}  // namespace kestrow::cli
