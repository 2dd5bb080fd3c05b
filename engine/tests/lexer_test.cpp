/*
 * Feeds short source texts to lex and compares what comes back as plain strings, so a failure
 * reads as a text diff. Token tests go through dump and ignore positions; span tests look up the
 * ids stored in the tokens in the SpanTable that lex filled; error tests read the message and the
 * start of the error's span from that same table. Because tokens and errors carry ids, not
 * positions, the table has to be kept for as long as positions are read. The last tests cover
 * lex_fixed, which takes no table, and the time taken on a large input.
 */
#include "syntax/lexer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "syntax/parser.h"
#include "tests/test_support.h"

namespace kestrow {
namespace {

// A dump that shows what the printer hides: token kinds and spacing.
// `I:x` ident, `L:x` literal, `P:x` alone punct, `J:x` joint punct, groups
// with their delimiters.
void dump(const TokenStream& ts, std::string& out) {
    for (const TokenTree& tt : ts) {
        // A space goes before a token unless it is the first or directly follows an opening
        // bracket, so f(a) prints as I:f (I:a). The character < is left out of the check because a
        // less-than punct also ends in it: <'a must print as P:< J:' with the space.
        if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
        switch (tt.kind) {
            case TokenTree::Kind::Ident: out += "I:" + to_std(tt.text); break;
            case TokenTree::Kind::Literal: out += "L:" + to_std(tt.text); break;
            case TokenTree::Kind::Punct:
                out += tt.spacing == Spacing::Joint ? "J:" : "P:";
                out += tt.punct;
                break;
            case TokenTree::Kind::Group: {
                // A delimiter other than the three brackets prints as <>, so such a group stays
                // visible in the dump although it has no brackets in source.
                const char* d = tt.delimiter == Delimiter::Parenthesis ? "()"
                                : tt.delimiter == Delimiter::Brace     ? "{}"
                                : tt.delimiter == Delimiter::Bracket   ? "[]"
                                                                       : "<>";
                out += d[0];
                // The nested call appends to the same string, which lets its first separator check
                // see the bracket just written. An empty group therefore comes out as () with
                // nothing inside.
                dump(tt.stream, out);
                out += d[1];
                break;
            }
        }
    }
}

std::string dump(std::string_view source) {
    // The table dies on return, which is fine here because the dump reads no span.
    SpanTable spans;
    auto lexed = lex(source, spans);
    // A lexing error becomes ordinary text, so a case that expected tokens fails with the lexer's
    // message in the diff.
    if (!lexed) return "error: " + to_std(lexed.error().message);
    std::string out;
    dump(*lexed, out);
    return out;
}

struct Case {
    // Read as a C string, so a case cannot contain a NUL byte: the text would end there.
    const char* source;
    const char* tokens;
};

void check_all(const std::vector<Case>& cases) {
    // EXPECT lets the remaining cases run after a mismatch. The source is printed because each
    // case reports this same line.
    for (const Case& c : cases) EXPECT_EQ(dump(c.source), c.tokens) << "source: " << c.source;
}

// A raw identifier stays one token with its r# prefix. Text is kept as written: x followed by a
// combining accent is not composed into one character.
TEST(Lexer, IdentifiersAndKeywordsAreIdents) {
    check_all({
        {"foo _bar Baz9 _", "I:foo I:_bar I:Baz9 I:_"},
        {"r#type r#foo", "I:r#type I:r#foo"},
        {"self Self crate super", "I:self I:Self I:crate I:super"},
        {"é_ü 東京 ñandú x\u0301", "I:é_ü I:東京 I:ñandú I:x\u0301"},
        // Letters that start literals elsewhere are plain identifiers here.
        {"r b c br cr rb bc", "I:r I:b I:c I:br I:cr I:rb I:bc"},
    });
}

// A lifetime is two tokens, and its quote is Joint although an identifier follows, unlike the rule
// for other punctuation. A consumer can rebuild 'a by joining the pair.
TEST(Lexer, LifetimesAreAJointQuoteAndAnIdent) {
    check_all({
        {"'a 'static '_", "J:' I:a J:' I:static J:' I:_"},
        {"&'a T", "P:& J:' I:a I:T"},
        {"'outer: loop", "J:' I:outer P:: I:loop"},
        {"'r#a", "J:' I:r#a"},
        {"<'a,'b>", "P:< J:' I:a P:, J:' I:b P:>"},
    });
}

// Spacing depends on the very next character of the source. In >>, both > are Joint and the comma
// is Alone. A quote does not count as punctuation here, whether it opens a char literal or a
// lifetime: the minus in -'a' and the & in &'a are both Alone.
TEST(Lexer, PunctuationIsJointOnlyBeforeMorePunctuation) {
    check_all({
        {"a::b", "I:a J:: P:: I:b"},
        {"-> => == != >> << ..= &&",
         "J:- P:> J:= P:> J:= P:= J:! P:= J:> P:> J:< P:< J:. J:. P:= J:& P:&"},
        {": :", "P:: P::"},
        {"Vec<Vec<u8>>,", "I:Vec P:< I:Vec P:< I:u8 J:> J:> P:,"},
        // Trivia and non-punctuation tokens break the join.
        {"+/**/+", "P:+ P:+"},
        {"+// c\n+", "P:+ P:+"},
        {"+///d\n", "P:+ P:# [I:doc P:= L:\"d\"]"},
        {"-1 -x -'a' (+)", "P:- L:1 P:- I:x P:- L:'a' (P:+)"},
        {"#[a] #![b]", "P:# [I:a] J:# P:! [I:b]"},
        {"$x $ x", "P:$ I:x P:$ I:x"},
        {"~ @ ? ; % ^ |", "P:~ P:@ P:? P:; P:% P:^ P:|"},
    });
}

// Digits and suffix form a single literal, and the suffix is not checked: 1foo is accepted. In
// 0x1f32 the letter f is a hex digit, so the text that would be a float suffix after a decimal
// number is part of the value.
TEST(Lexer, IntegerLiterals) {
    check_all({
        {"0 7 1_000 123usize 0u8 255_u8", "L:0 L:7 L:1_000 L:123usize L:0u8 L:255_u8"},
        {"0x1F 0xdead_BEEFu64 0o777 0b1010_i32 0x1f32",
         "L:0x1F L:0xdead_BEEFu64 L:0o777 L:0b1010_i32 L:0x1f32"},
        {"00 0_0 1i128 1foo", "L:00 L:0_0 L:1i128 L:1foo"},
    });
}

// A dot joins the number before it unless another dot or an identifier follows: 1. is a float,
// while 1..2 and 1.foo() leave the integer 1 alone. A number takes one dot at most, so 1.0.0 gives
// 1.0, a dot and 0.
TEST(Lexer, FloatLiteralsAndWhatStopsThem) {
    check_all({
        {"1.0 1e5 1E5 1.5e-3f64 2f32 1e+7 1.", "L:1.0 L:1e5 L:1E5 L:1.5e-3f64 L:2f32 L:1e+7 L:1."},
        {"1..2", "L:1 J:. P:. L:2"},
        {"1.foo()", "L:1 P:. I:foo ()"},
        // Tuple indices: the compiler lexes `0.1` as one float.
        {"x.0.1", "I:x P:. L:0.1"},
        {"x.0 .1", "I:x P:. L:0 P:. L:1"},
        {"1.0.0", "L:1.0 P:. L:0"},
        {"0.5_f32 0e0", "L:0.5_f32 L:0e0"},
    });
}

// Escapes are validated but not decoded; the literal keeps its source spelling. The doubled
// backslashes belong to C++, so the lexer sees a backslash and an n, not a newline.
TEST(Lexer, CharAndByteLiterals) {
    check_all({
        {"'a' 'é' '😀' '\\'' '\"' '\\\\'", "L:'a' L:'é' L:'😀' L:'\\'' L:'\"' L:'\\\\'"},
        {"'\\n' '\\t' '\\0' '\\x7f' '\\u{1F600}' '\\u{1_F6_00}'",
         "L:'\\n' L:'\\t' L:'\\0' L:'\\x7f' L:'\\u{1F600}' L:'\\u{1_F6_00}'"},
        {"b'a' b'\\xff' b'\\'' b'\"'", "L:b'a' L:b'\\xff' L:b'\\'' L:b'\"'"},
        {"'a'suffix", "L:'a'suffix"},
    });
}

// Quotes, prefix and suffix all stay in the literal's text. A backslash before a line break is
// kept too, together with the indentation of the next line, so skipping that space is left to
// whoever decodes the literal.
TEST(Lexer, StringLiterals) {
    check_all({
        {R"("" "a\"b" "\\" "\n\r\t\0\x41\u{e9}" "é😀")",
         R"(L:"" L:"a\"b" L:"\\" L:"\n\r\t\0\x41\u{e9}" L:"é😀")"},
        {"\"line\\\n    continued\"", "L:\"line\\\n    continued\""},
        {"\"two\nlines\"", "L:\"two\nlines\""},
        {R"(b"bytes\xff\0" c"c string\u{e9}" "x"suffix)",
         R"(L:b"bytes\xff\0" L:c"c string\u{e9}" L:"x"suffix)"},
        {R"("a'b" "/* not a comment */" "// nor this")",
         R"(L:"a'b" L:"/* not a comment */" L:"// nor this")"},
    });
}

// The literal closes at a quote followed by as many hashes as opened it. In r##"a"#b"## the second
// quote has one hash after it, so it is content and the literal runs on to the last quote.
TEST(Lexer, RawStringLiterals) {
    check_all({
        {R"(r"a\b" r#"say "hi""# r##"a"#b"##)", R"(L:r"a\b" L:r#"say "hi""# L:r##"a"#b"##)"},
        {R"(br"\x" br#"a"b"# cr"c" cr#"c"d"#)", R"(L:br"\x" L:br#"a"b"# L:cr"c" L:cr#"c"d"#)"},
        // Extra hashes after the close are punctuation of their own.
        {R"(r#"x"## r"")", R"(L:r#"x"# P:# L:r"")"},
        {"r\"multi\nline\"", "L:r\"multi\nline\""},
    });
}

TEST(Lexer, CommentsAreDroppedAndDocCommentsBecomeAttributes) {
    check_all({
        {"a // line\nb /* block */ c /* /* nested */ still */ d", "I:a I:b I:c I:d"},
        {"/// outer\nfn", "P:# [I:doc P:= L:\" outer\"] I:fn"},
        {"//! inner", "P:# P:! [I:doc P:= L:\" inner\"]"},
        {"/** block doc */", "P:# [I:doc P:= L:\" block doc \"]"},
        {"/*! inner block */", "P:# P:! [I:doc P:= L:\" inner block \"]"},
        {"///", "P:# [I:doc P:= L:\"\"]"},
        {"/*!*/", "P:# P:! [I:doc P:= L:\"\"]"},
        // Not doc comments.
        {"//// four\n/**/ /***/ /*** three */ // two\nx", "I:x"},
        // The text is escaped into the literal.
        {"/// say \"hi\" \\ \t", R"(P:# [I:doc P:= L:" say \"hi\" \\ \t"])"},
        {"/** a\nb */", R"(P:# [I:doc P:= L:" a\nb "])"},
        {"/// crlf\r\nx", "P:# [I:doc P:= L:\" crlf\"] I:x"},
        {"/** /* nested */ */", "P:# [I:doc P:= L:\" /* nested */ \"]"},
    });
}

TEST(Lexer, GroupsNest) {
    check_all({
        {"f(a, [b], {c})", "I:f (I:a P:, [I:b] P:, {I:c})"},
        {"() [] {}", "() [] {}"},
        {"((()))", "((()))"},
    });
}

// A first line starting with #! is dropped unless a [ comes next, even after a space, since that
// begins an inner attribute. The byte order mark sits in its own string piece because a is a hex
// digit and would otherwise be absorbed into the \xBF escape.
TEST(Lexer, LeadingBomAndShebangAreSkipped) {
    check_all({
        {"\xEF\xBB\xBF"
         "a",
         "I:a"},
        {"#!/usr/bin/env run\nfn", "I:fn"},
        {"#![attr]", "J:# P:! [I:attr]"},
        {"#! [attr]", "J:# P:! [I:attr]"},
    });
    // Skipping the mark must not shift positions: the first real character is still in column 1.
    SpanTable spans;
    auto lexed =
        lex("\xEF\xBB\xBF"
            "ab",
            spans);
    ASSERT_TRUE(lexed);
    EXPECT_EQ(spans[(*lexed)[0].span].begin.column, 1u);
}

// Each CR LF pair inside a literal becomes a single LF, also in raw strings and after a
// continuation backslash. A CR without an LF is an error instead, as the cases in LexerErrors
// show.
TEST(Lexer, CrlfInLiteralsReadsAsLf) {
    check_all({
        {"\"a\r\nb\"", "L:\"a\nb\""},
        {"r\"a\r\nb\"", "L:r\"a\nb\""},
        {"\"a\\\r\n  b\"", "L:\"a\\\n  b\""},
    });
}

// Besides the line and paragraph separators, the two direction marks U+200E and U+200F count as
// whitespace. The zero-width space U+200B does not: it is an unknown token in the error cases.
TEST(Lexer, UnicodeWhitespaceSeparatesTokens) {
    check_all({{"a\u0085b\u200Ec\u2028d\u2029e\u200Ff\v\fg", "I:a I:b I:c I:d I:e I:f I:g"}});
}

// ---- positions

std::string where(const SpanTable& spans, SpanId id) {
    // Written as begin-end@offset+length, with the end just past the last character. Lines and
    // columns start at 1, offsets at 0. Columns count characters while offset and length count
    // bytes, so the two differ after non-ASCII text.
    const SourceSpan& s = spans[id];
    return std::to_string(s.begin.line) + ":" + std::to_string(s.begin.column) + "-" +
           std::to_string(s.end.line) + ":" + std::to_string(s.end.column) + "@" +
           std::to_string(s.begin.offset) + "+" + std::to_string(s.end.offset - s.begin.offset);
}

TEST(LexerSpans, TokensGetLineAndCharacterColumn) {
    std::string text = "ab\n  \"é\" cd\n\t'x'";
    SpanTable spans;
    auto lexed = lex(text, spans);
    ASSERT_TRUE(lexed);
    ASSERT_EQ(lexed->size(), 4u);
    EXPECT_EQ(where(spans, (*lexed)[0].span), "1:1-1:3@0+2");
    EXPECT_EQ(where(spans, (*lexed)[1].span), "2:3-2:6@5+4");  // é is two bytes, one column
    EXPECT_EQ(where(spans, (*lexed)[2].span), "2:7-2:9@10+2");
    // The tab before the literal counts as one column, not as a jump to a tab stop. The newline is
    // byte 12 and the tab byte 13, so the literal starts at byte 14, column 2.
    EXPECT_EQ(where(spans, (*lexed)[3].span), "3:2-3:5@14+3");
}

TEST(LexerSpans, GroupsHaveWholeOpenAndCloseSpans) {
    std::string text = "x (a\n b)";
    SpanTable spans;
    auto lexed = lex(text, spans);
    ASSERT_TRUE(lexed);
    const TokenTree& g = (*lexed)[1];
    ASSERT_TRUE(g.is_group(Delimiter::Parenthesis));
    // The whole span runs from the opening bracket at byte 2 through the closing one at byte 7,
    // six bytes over two lines.
    EXPECT_EQ(where(spans, g.span), "1:3-2:4@2+6");
    EXPECT_EQ(where(spans, g.open), "1:3-1:4@2+1");
    EXPECT_EQ(where(spans, g.close), "2:3-2:4@7+1");
    // Open and close need separate ids so that an error can point at either bracket.
    EXPECT_NE(g.open, g.close);
    EXPECT_EQ(where(spans, g.stream[1].span), "2:2-2:3@6+1");
}

TEST(LexerSpans, LifetimeQuoteAndNameHaveTheirOwnSpans) {
    SpanTable spans;
    auto lexed = lex("&'abc", spans);
    ASSERT_TRUE(lexed);
    // The quote is byte 1 and the name bytes 2 to 4; the two spans touch without overlapping.
    EXPECT_EQ(where(spans, (*lexed)[1].span), "1:2-1:3@1+1");
    EXPECT_EQ(where(spans, (*lexed)[2].span), "1:3-1:6@2+3");
}

TEST(LexerSpans, DocCommentTokensAllCarryTheCommentSpan) {
    std::string text = "x\n  /// hi\nfn";
    SpanTable spans;
    auto lexed = lex(text, spans);
    ASSERT_TRUE(lexed);
    const TokenTree& pound = (*lexed)[1];
    const TokenTree& attr = (*lexed)[2];
    EXPECT_EQ(where(spans, pound.span), "2:3-2:9@4+6");
    for (SpanId id : {attr.span, attr.open, attr.close, attr.stream[0].span, attr.stream[1].span,
                      attr.stream[2].span}) {
        // Ids are compared, not positions: the tokens made from one comment share a single table
        // entry, so an error on any part of the attribute points at the comment.
        EXPECT_EQ(id, pound.span);
    }
}

// Line and column counted from the start of the text, one character at a
// time: what the lexer's incremental positions must agree with.
SourcePos recount(std::string_view text, std::size_t offset) {
    // A byte order mark takes up three bytes of offset but no column, so counting begins after it
    // while pos.offset still refers to the full text.
    std::size_t origin = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    SourcePos pos;
    pos.offset = static_cast<std::uint32_t>(offset);
    for (std::size_t i = origin; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++pos.line;
            pos.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            // UTF-8 continuation bytes have 10 as their top bits and do not advance the column.
            // For é, stored as C3 A9, the first byte adds one and the second is passed over.
            ++pos.column;
        }
    }
    return pos;
}

TEST(LexerSpans, EverySpanAgreesWithCountingFromTheStart) {
    // The texts mix tokens that span lines, CR LF, a byte order mark, and ASCII and non-ASCII
    // lines, where a position kept step by step could drift from a full recount.
    const char* texts[] = {
        "fn f(a: u8) -> u8 {\n    a + 1\n}\n",
        "/* a\nblock */ x \"two\nlines\" y\n/// doc\nz",
        "a\n  \"\xC3\xA9t\xC3\xA9\" b\n\xC3\xB6_ident c (d\n\xC3\xA9)",  // non-ASCII on some lines
        "\xEF\xBB\xBF"
        "a (b\n c)",  // BOM, ASCII after it
        "\xEF\xBB\xBF"
        "x\n \xC3\xA9 y",  // BOM and non-ASCII
        "a\r\nb /* \r\n */ c\r\n  [d]",
        "r#\"raw\n\xC3\xA9\nraw\"# after\n'l: loop {}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SpanTable spans;
        ASSERT_TRUE(lex(text, spans));
        // Guards the loop below, which would pass without checking anything if lexing had added no
        // spans.
        ASSERT_GT(spans.size(), 1u);
        for (SpanId id = 1; id < spans.size(); ++id) {
            const SourceSpan& s = spans[id];
            // Both ends are checked; an end may equal the text's length, in which case the recount
            // walks the whole text.
            for (const SourcePos& pos : {s.begin, s.end}) {
                SourcePos want = recount(text, pos.offset);
                EXPECT_EQ(pos.line, want.line) << "span " << id << " at offset " << pos.offset;
                EXPECT_EQ(pos.column, want.column) << "span " << id << " at offset " << pos.offset;
            }
        }
    }
}

TEST(LexerSpans, ATableServesSeveralTextsAndUnknownIdsAreTheStart) {
    // Both texts add to one table. Ids from the first must still resolve after the second call,
    // and the second text's lines start again from 1.
    SpanTable spans;
    auto first = lex("a\nbb", spans);
    auto second = lex("\n\n  \xC3\xA9x", spans);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(where(spans, (*first)[1].span), "2:1-2:3@2+2");
    EXPECT_EQ(where(spans, (*second)[0].span), "3:3-3:5@4+3");
    EXPECT_EQ(where(spans, kCallSite), "1:1-1:1@0+0");
    // The table's size is one past its last id. Looking it up gives the start position instead of
    // reading out of bounds.
    EXPECT_EQ(where(spans, static_cast<SpanId>(spans.size())), "1:1-1:1@0+0");
}

TEST(LexerSpans, EveryTokenHasItsOwnId) {
    SpanTable spans;
    auto lexed = lex("a b (c)", spans);
    ASSERT_TRUE(lexed);
    // 2 idents, 3 ids for the group, 1 inner ident, plus the call site.
    EXPECT_EQ(spans.size(), 7u);
    EXPECT_NE((*lexed)[0].span, kCallSite);
}

// ---- errors

struct ErrorCase {
    const char* source;
    // Compared in full, so any change of wording has to be made here too.
    const char* message;
    const char* at;  // "line:col" of the error's start
};

TEST(LexerErrors, NameTheProblemAtTheOffendingPosition) {
    const ErrorCase cases[] = {
        {"a \\ b", "unknown start of token: \\", "1:3"},
        {"a\n  € b", "unknown start of token: €", "2:3"},
        {"a ` b", "unknown start of token: `", "1:3"},
        {"x \x01", "unknown start of token: \\u{1}", "1:3"},
        {"\xE2\x80\x8B", "unknown start of token: \xE2\x80\x8B", "1:1"},  // zero-width space
        {"x \"abc", "unterminated double quote string", "1:3"},
        {"\"abc\\\"", "unterminated double quote string", "1:1"},
        {"b\"abc", "unterminated double quote byte string", "1:1"},
        {"c\"abc", "unterminated C string", "1:1"},
        {"r#\"abc\"", "unterminated raw string", "1:1"},
        {"br##\"abc\"#", "unterminated raw string", "1:1"},
        {"r# \"x\"",
         "found invalid character; only `#` is allowed in raw string delimitation:  ", "1:3"},
        {"'", "unterminated character literal", "1:1"},
        {"'\\n", "unterminated character literal", "1:1"},
        {"b'a", "unterminated byte constant", "1:1"},
        {"/* a /* b */", "unterminated block comment", "1:1"},
        {"x /** doc", "unterminated block doc-comment", "1:3"},
        {"(a]", "mismatched closing delimiter: `]`", "1:3"},
        {"a)", "unexpected closing delimiter: `)`", "1:2"},
        {"{ (a) ", "this file contains an unclosed delimiter", "1:1"},
        {"'0", "lifetimes cannot start with a number", "1:1"},
        {"''", "empty character literal", "1:2"},
        {"'ab'", "character literal may only contain one codepoint", "1:2"},
        {"'''", "character constant must be escaped: `'`", "1:2"},
        {"'\t'", "character constant must be escaped: `\\t`", "1:2"},
        {"b''", "empty byte literal", "1:3"},
        {"b'é'", "non-ASCII character in byte literal", "1:3"},
        {"b\"aé\"", "non-ASCII character in byte string literal", "1:4"},
        {"br\"é\"", "non-ASCII character in raw byte string literal", "1:4"},
        {"\"a\\qb\"", "unknown character escape: `q`", "1:3"},
        {"'\\ '", "unknown character escape: ` `", "1:2"},
        {"\"\\x8\"", "numeric character escape is too short", "1:2"},
        {"\"\\xg0\"", "invalid character in numeric character escape: `g`", "1:4"},
        {"\"\\x80\"", "out of range hex escape", "1:2"},
        {"'\\xff'", "out of range hex escape", "1:2"},
        {"\"\\u41\"", "incorrect unicode escape sequence", "1:2"},
        {"\"\\u{41\"", "unterminated unicode escape", "1:2"},
        {"\"\\u{}\"", "empty unicode escape", "1:2"},
        {"\"\\u{_1}\"", "invalid start of unicode escape: `_`", "1:5"},
        {"\"\\u{4g}\"", "invalid character in unicode escape: `g`", "1:6"},
        {"\"\\u{1234567}\"", "overlong unicode escape", "1:2"},
        {"\"\\u{D800}\"", "unicode escape must not be a surrogate", "1:2"},
        {"\"\\u{110000}\"", "invalid unicode character escape", "1:2"},
        {"b\"\\u{41}\"", "unicode escape in byte string", "1:3"},
        {"'\\\n'", "unknown character escape: `\\n`", "1:2"},
        {"c\"a\\0\"", "null characters in C string literals are not supported", "1:4"},
        {"c\"\\x00\"", "null characters in C string literals are not supported", "1:3"},
        {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", "1:3"},
        {"r\"a\rb\"", "bare CR not allowed in raw string", "1:4"},
        {"/// a\rb", "bare CR not allowed in doc-comment", "1:6"},
        {"r#self", "`self` cannot be a raw identifier", "1:1"},
        {"r#_", "`_` cannot be a raw identifier", "1:1"},
        {"0x", "no valid digits found for number", "1:1"},
        {"0b_u8", "no valid digits found for number", "1:1"},
        {"1e", "expected at least one digit in exponent", "1:1"},
        {"1.0e+u8", "expected at least one digit in exponent", "1:1"},
        {"0b102", "invalid digit for a base 2 literal", "1:5"},
        {"0o78", "invalid digit for a base 8 literal", "1:4"},
        {"0x1.5", "hexadecimal float literal is not supported", "1:1"},
        {"0b1e5", "binary float literal is not supported", "1:1"},
        {"ok \xFF", "invalid UTF-8 in source text", "1:4"},
        {"a\n b\n  \xC3\xA9 \xFF", "invalid UTF-8 in source text", "3:5"},
    };
    for (const ErrorCase& c : cases) {
        SpanTable spans;
        auto lexed = lex(c.source, spans);
        if (lexed) {
            ADD_FAILURE() << "no error for `" << c.source << "`";
            // There is no error to read when lexing succeeded, so the case ends here and the
            // others still run.
            continue;
        }
        const Error& e = lexed.error();
        EXPECT_EQ(e.message, c.message) << "source: " << c.source;
        EXPECT_EQ(e.span.first, e.span.last);
        // The call site also reads as 1:1, so without this check an error with no real position
        // would pass the cases that expect 1:1.
        EXPECT_NE(e.span.first, kCallSite) << "source: " << c.source;
        const SourcePos& pos = spans[e.span.first].begin;
        EXPECT_EQ(std::to_string(pos.line) + ":" + std::to_string(pos.column), c.at)
            << "source: " << c.source;
    }
}

TEST(LexerErrors, ErrorSpanCoversTheOffendingCharacter) {
    SpanTable spans;
    auto lexed = lex("x € y", spans);
    ASSERT_FALSE(lexed);
    // The euro sign is three bytes long but one column wide, and the span covers it whole.
    EXPECT_EQ(where(spans, lexed.error().span.first), "1:3-1:4@2+3");
}

TEST(LexerErrors, NestingIsBoundedWithoutRecursion) {
    auto nested = [](std::size_t depth) {
        return std::string(depth, '(') + std::string(depth, ')');
    };
    SpanTable ok_spans;
    // The limit itself is allowed; one level more is not.
    EXPECT_TRUE(lex(nested(kMaxNesting), ok_spans));

    SpanTable spans;
    auto too_deep = lex(nested(kMaxNesting + 1), spans);
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error().message, "nesting too deep");
    // Each bracket is one column, so the error sits on the first bracket beyond the limit.
    EXPECT_EQ(spans[too_deep.error().span.first].begin.column,
              static_cast<std::uint32_t>(kMaxNesting + 1));

    SpanTable huge_spans;
    auto huge = lex(std::string(100000, '('), huge_spans);
    ASSERT_FALSE(huge);
    // These brackets are also unclosed, but the depth limit is hit before the end of the text can
    // report that.
    EXPECT_EQ(huge.error().message, "nesting too deep");
    EXPECT_FALSE(lex(std::string(100000, '[') + std::string(100000, '}'), huge_spans));
}

TEST(LexerErrors, FirstErrorWins) {
    SpanTable spans;
    // The text holds two faults, the stray bracket and the backslash after it. Lexing stops at the
    // earlier one.
    auto lexed = lex("a ) \\", spans);
    ASSERT_FALSE(lexed);
    EXPECT_EQ(lexed.error().message, "unexpected closing delimiter: `)`");
}

// ---- lex_fixed

TEST(LexFixed, EverySpanIsTheCallSite) {
    TokenStream ts = lex_fixed("a (b [c]) /// d\n 'e");
    // A work list of pointers into ts, which must stay unchanged while they are held. Visiting
    // order does not matter, since each tree gets the same checks.
    std::vector<const TokenStream*> pending{&ts};
    int seen = 0;
    while (!pending.empty()) {
        const TokenStream* s = pending.back();
        pending.pop_back();
        for (const TokenTree& tt : *s) {
            ++seen;
            EXPECT_EQ(tt.span, kCallSite);
            EXPECT_EQ(tt.open, kCallSite);
            EXPECT_EQ(tt.close, kCallSite);
            if (tt.is_group()) pending.push_back(&tt.stream);
        }
    }
    // The text gives 6 trees at the top level and 12 with those inside groups, so passing 8 proves
    // that the loop went into the groups.
    EXPECT_GT(seen, 8);
}

TEST(LexFixed, LexicalErrorIsAnInternalError) {
    for (const char* text : {"a ) b", "\"open"}) {
        // lex_fixed returns a plain stream, so a failure has to travel inside it, where
        // find_internal_error looks for it.
        auto failure = find_internal_error(lex_fixed(text));
        ASSERT_TRUE(failure) << text;
        // 29 is the length of the prefix with its final space; what follows depends on the lexical
        // error.
        EXPECT_EQ(sv(failure->message).substr(0, 29), "lexical error in fixed text: ") << text;
    }
}

// ---- scale

TEST(LexerScale, LargeInputLexesInLinearTime) {
    // About 4 MB of typical source; a quadratic step would take minutes.
    std::string unit =
        "/// Docs for the field.\npub struct S<'a> { a: &'a [u8; 4], b: Vec<Option<u32>>, c: \"str\\n\", "
        "d: 0x1F_u8, e: 1.5e3 } // trailing\n";
    // Whole copies are appended, so the final size is an exact multiple of the unit, which the
    // line check below relies on.
    std::string text;
    while (text.size() < 4'000'000) text += unit;
    // The clock starts after the text is built, so string growth is not measured.
    auto start = std::chrono::steady_clock::now();
    SpanTable spans;
    auto lexed = lex(text, spans);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(lexed);
    // A loose bound that slow machines can meet but quadratic work could not.
    EXPECT_LT(seconds, 20.0);
    const SourcePos& last = spans[lexed->back().span].begin;
    EXPECT_EQ(last.line, static_cast<std::uint32_t>(2 * (text.size() / unit.size())));
}

}  // namespace
}  // namespace kestrow
