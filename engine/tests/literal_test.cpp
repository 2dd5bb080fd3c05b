/*
 * Checks how string values are read from and written to Rust literal text, how UTF-8 is decoded
 * and encoded, and how compile errors are found in a token stream. The first two tests read fixed
 * literals and then literals the builders wrote, which ties the reader and the writers to the same
 * escapes. The last test turns errors into tokens, buries one of them in nested groups, and
 * expects the same messages and spans back.
 */
#include "syntax/literal.h"
#include "cli/std_bridge.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/error.h"
#include "syntax/lexer.h"
#include "syntax/token.h"

namespace kestrow {
namespace {

TEST(StringLiteralValue, UndoesEscapesAndReadsRawStringsAsWritten) {
    struct Case {
        const char* text;
        std::string value;
    };
    const Case cases[] = {
        {R"("")", ""},
        {R"("a\n\t\r\\\"\'b")", "a\n\t\r\\\"'b"},
        {R"("nul\0x")", std::string("nul\0x", 5)},
        {R"("\x41\x7f")", "A\x7f"},
        {R"("\u{e9} \u{1F600} \u{0}")", std::string("\xC3\xA9 \xF0\x9F\x98\x80 \0", 9)},
        {"\"line\\\n    continued\"", "linecontinued"},
        {R"(r"raw \n stays")", R"(raw \n stays)"},
        {R"(r#"a "quoted" b"#)", R"(a "quoted" b)"},
        // Not a plain or raw string literal: as written.
        {"1u8", "1u8"},
        {R"(b"bytes")", R"(b"bytes")"},
        {"r", "r"},
        // Escapes that source text could not hold are kept or replaced,
        // never read past the end.
        {R"("\x4")", R"(\x4)"},
        {R"("\u{D800}")", "\xEF\xBF\xBD"},
        {R"("\u{FFFFFFFFFF}")", "\xEF\xBF\xBD"},
        {R"("\u{41")", R"(\u{41)"},
        {"\"ends in \\\"", "ends in \\"},
    };
    for (const Case& c : cases) EXPECT_EQ(string_literal_value(c.text), c.value) << c.text;
}

TEST(StringLiteralValue, ReadsBackWhatTheLiteralBuildersWrite) {
    // The last two values hold a quote followed by hashes, which would close a raw literal with
    // too short a fence: a quote and two hashes inside call for three hashes outside.
    const std::string values[] = {
        "",
        "plain",
        "quote \" and backslash \\",
        "tab\tnew\nline\rcr",
        std::string("nul\0!", 5),
        "ctl\x01\x1f\x7f",
        "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "\"#",
        "a\"##b\"#",
    };
    for (const std::string& value : values) {
        EXPECT_EQ(string_literal_value(string_literal(value).text), value) << value;
        EXPECT_EQ(string_literal_value(raw_string_literal(value).text), value) << value;
    }
}

TEST(Utf8, MalformedInputDecodesToReplacementsAndBadCodePointsEncodeAsOne) {
    const std::string bytes = "a\xC3\xA9\xFF\xE2\x82\xF0\x9F\x98\x80";
    std::u32string decoded;
    // The loop has no step of its own: decode_utf8 moves `i` on, also over bad input. 0xFF gives
    // one replacement and the cut-off E2 82 gives two, one for each byte.
    for (std::size_t i = 0; i < bytes.size();) decoded += decode_utf8(bytes, i);
    EXPECT_EQ(decoded, U"a\u00E9\uFFFD\uFFFD\uFFFD\U0001F600");
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        String out;
        append_utf8(bad, out);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << static_cast<unsigned>(bad);
    }
}

TEST(FindCompileErrors, FindsEveryErrorInOrderAtAnyDepth) {
    TokenStream output = Error("first", SpanRange{1, 2}).to_compile_error();
    TokenStream nested = lex_fixed("impl X { fn f() { } }");
    // The last token of the impl is its brace group, and the last token in there is the body of
    // `f`, so this error sits two groups deep.
    append(nested.back().stream.back().stream,
           Error("second \"quoted\"", SpanRange{3, 4}).to_compile_error());
    append(output, std::move(nested));
    // Forms that are not a compile error, and one that is after them.
    append(output, lex_fixed(R"(compile_error!(x) compile_error { "no bang" } compile_error ! )"));
    append(output, Error("third", SpanRange{5, 5}).to_compile_error());

    Vec<Error> found = find_compile_errors(output);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].message, "first");
    EXPECT_EQ(found[0].span, (SpanRange{1, 2}));
    EXPECT_EQ(found[1].message, "second \"quoted\"");
    EXPECT_EQ(found[1].span, (SpanRange{3, 4}));
    EXPECT_EQ(found[2].message, "third");
    EXPECT_EQ(found[2].span, (SpanRange{5, 5}));
}

}  // namespace
}  // namespace kestrow
