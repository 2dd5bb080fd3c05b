/*
 * Checks the tokens the engine builds and the operations it runs on streams of them: compile
 * errors, literals, respanning, appending, and identifier and keyword comparison. Many cases are
 * round trips, where a built token is lexed again or an error is read back out of its own
 * expansion and compared with what went in. Positions come from lex_source, whose span table has
 * to accompany the tokens whenever a range is checked. Small made-up span numbers are used where
 * only the passing on of a span matters.
 */
#include "syntax/token.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/error.h"
#include "syntax/lexer.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow {
namespace {

using test::norm;

// ---- the compile-error form

TEST(CompileError, ExactTokensAndSpans) {
    // Two different spans, so that a mix-up of the start and end of the range shows up.
    constexpr SpanId kFirst = 5;
    constexpr SpanId kLast = 9;
    TokenStream ts = Error("bad \"thing\"", SpanRange{kFirst, kLast}).to_compile_error();
    // Seven tokens of path and bang, with each `::` counting as two puncts, and then the brace
    // group.
    ASSERT_EQ(ts.size(), 8u);
    EXPECT_EQ(norm(ts), norm("::core::compile_error! { \"bad \\\"thing\\\"\" }"));

    // Indexed by token. Entries 2 and 5 stand at the identifiers `core` and `compile_error` and
    // are not compared. The first colon of each `::` is joint, which is what makes the pair one
    // path separator.
    const Spacing kSpacing[] = {Spacing::Joint, Spacing::Alone, Spacing::Alone, Spacing::Joint,
                                Spacing::Alone, Spacing::Alone, Spacing::Alone};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(ts[i].span, kFirst) << "token " << i;
        if (ts[i].is_punct()) {
            EXPECT_EQ(ts[i].spacing, kSpacing[i]) << "token " << i;
        }
    }
    // The range is carried by the tokens themselves: everything before the group has the first
    // span, and the group, its delimiters and the message have the last.
    const TokenTree& body = ts[7];
    ASSERT_TRUE(body.is_group(Delimiter::Brace));
    EXPECT_EQ(body.span, kLast);
    EXPECT_EQ(body.open, kLast);
    EXPECT_EQ(body.close, kLast);
    ASSERT_EQ(body.stream.size(), 1u);
    EXPECT_TRUE(body.stream[0].is_literal());
    EXPECT_EQ(body.stream[0].span, kLast);
}

TEST(CompileError, CoversTheRangeOfTheTokensItNames) {
    std::string text = "struct S {\n    a: u8,\n    b: (u16, u32),\n}";
    test::Source source = test::lex_source(text);
    // The brace group is the third token, after `struct` and `S`. Inside it, 0 to 2 are `a: u8`, 3
    // is the comma, 4 and 5 are `b:`, and 6 is the parenthesised group.
    const TokenStream& fields = source.tokens[2].stream;
    struct Case {
        SpanRange range;
        const char* covers;
    };
    const Case cases[] = {
        {SpanRange::of(TokenStream(fields.begin(), fields.begin() + 3)), "a: u8"},
        {SpanRange::of(fields[6]), "(u16, u32)"},  // a group: from its open to its close
        {SpanRange::of(TokenStream(fields.begin() + 4, fields.begin() + 7)), "b: (u16, u32)"},
        {SpanRange::of(source.tokens), text.c_str()},
        {SpanRange{SpanRange::of(source.tokens[0]).first, SpanRange::of(source.tokens[1]).last},
         "struct S"},
    };
    for (const Case& c : cases) {
        // The range is turned into tokens and read back, so this covers both how a range is taken
        // from tokens and how it survives in the error's spans.
        auto diagnostic =
            test::find_compile_error(Error("m", c.range).to_compile_error(), source.spans);
        ASSERT_TRUE(diagnostic);
        EXPECT_EQ(diagnostic->message, "m");
        // range_of finds the first occurrence, so each expected text must not appear earlier in
        // the source.
        EXPECT_EQ(diagnostic->range, test::range_of(text, c.covers)) << c.covers;
    }
}

TEST(CompileError, MessageTextSurvivesEscaping) {
    test::Source source = test::lex_source("x");
    // Quotes, backslashes, control characters and multi-byte text each need the message to be
    // escaped into a literal and unescaped again without loss.
    for (std::string message : {"say \"hi\" \\ now", "tab\tnew\nline", "ctl\x01\x7f end", "é 😀"}) {
        auto diagnostic = test::find_compile_error(
            Error(message, SpanRange::of(source.tokens[0])).to_compile_error(), source.spans);
        ASSERT_TRUE(diagnostic);
        EXPECT_EQ(diagnostic->message, message);
    }
}

TEST(CompileError, EmptyStreamRangeIsTheCallSite) {
    // With no tokens there is no span to take, so both ends fall back to the call site.
    EXPECT_EQ(SpanRange::of(TokenStream{}), (SpanRange{kCallSite, kCallSite}));
}

TEST(InternalErrorTest, TravelsInTheOutputWithItsMessage) {
    // Spliced into other output, at any depth, it is still found.
    TokenStream inner = internal_error("internal error: entered unreachable code: x");
    TokenStream output = lex_fixed("impl A {}");
    // The brace group puts the error one level down, so a search of the top level alone would miss
    // it.
    output.push_back(TokenTree::group(Delimiter::Brace, std::move(inner)));
    auto failure = find_internal_error(output);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is_internal());
    EXPECT_EQ(failure->message, "internal error: entered unreachable code: x");
    // A user's compile error, even one at the call site, is not one.
    EXPECT_FALSE(find_internal_error(
        Error("internal error: x", SpanRange::of(kCallSite)).to_compile_error()));
}

// ---- literal builders

// The builders' output must be a literal the compiler accepts: exactly one
// literal token with the same text.
void expect_lexes_as_itself(const TokenTree& literal) {
    // The spans are needed by the lexer but not looked at here.
    SpanTable spans;
    auto lexed = lex(literal.text, spans);
    // A failed assertion leaves this helper only, so the caller's loop goes on to its next case.
    // It also guards the uses of the lexed result that follow.
    ASSERT_TRUE(lexed) << literal.text << ": " << lexed.error().message;
    ASSERT_EQ(lexed->size(), 1u) << literal.text;
    EXPECT_TRUE((*lexed)[0].is_literal());
    EXPECT_EQ((*lexed)[0].text, literal.text);
}

TEST(LiteralBuilders, StringLiteralEscapesLikeTheCompiler) {
    struct Case {
        // A std::string rather than a C string, because one case holds a NUL in the middle and
        // would otherwise be cut to `nul`.
        std::string value;
        const char* text;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"it's", R"("it's")"},
        {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
        {std::string("nul\0x", 5), R"("nul\0x")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"\xC2\x85", R"("\u{85}")"},  // a C1 control character
        {"é 東京 😀", R"("é 東京 😀")"},
        {"bad \xFF byte",
         "\"bad \xEF\xBF\xBD byte\""},  // not UTF-8: replaced, never passed through
        {"{}#", R"("{}#")"},
    };
    for (const Case& c : cases) {
        // The span is an arbitrary number that must come back unchanged on the token.
        TokenTree tt = string_literal(c.value, 3);
        EXPECT_EQ(tt.text, c.text);
        EXPECT_EQ(tt.span, 3u);
        EXPECT_TRUE(tt.is_literal());
        expect_lexes_as_itself(tt);
    }
}

TEST(LiteralBuilders, RawStringUsesEnoughHashes) {
    struct Case {
        const char* value;
        const char* text;
    };
    // A raw string ends at a quote followed by its own number of hashes, so it needs one more than
    // the longest run of hashes after any quote inside. `a"#b` has a run of one and needs two,
    // while `#` alone has no quote and needs none.
    const Case cases[] = {
        {"abc", R"(r"abc")"},
        {"a\\b", R"(r"a\b")"},
        {"#", R"(r"#")"},
        {"a\"b", R"(r#"a"b"#)"},
        {"a\"#b", R"(r##"a"#b"##)"},
        {"\"##\"#", R"(r###""##"#"###)"},
        {"end\"", R"(r#"end""#)"},
        {"multi\nline", "r\"multi\nline\""},
        // A carriage return cannot stand bare in a raw string.
        {"a\rb", R"("a\rb")"},
    };
    for (const Case& c : cases) {
        TokenTree tt = raw_string_literal(c.value, 4);
        EXPECT_EQ(tt.text, c.text);
        EXPECT_EQ(tt.span, 4u);
        expect_lexes_as_itself(tt);
    }
}

TEST(LiteralBuilders, IntLiteral) {
    struct Case {
        std::uint64_t value;
        const char* suffix;
        const char* text;
    };
    // An empty suffix gives a bare number. The last value is 2^64 - 1, the largest the parameter
    // can hold.
    const Case cases[] = {
        {0, "", "0"},
        {3, "u8", "3u8"},
        {2, "usize", "2usize"},
        {18446744073709551615ull, "u64", "18446744073709551615u64"},
    };
    for (const Case& c : cases) {
        TokenTree tt = int_literal(c.value, c.suffix, 2);
        EXPECT_EQ(tt.text, c.text);
        EXPECT_EQ(tt.span, 2u);
        expect_lexes_as_itself(tt);
    }
}

// ---- streams

TEST(Respan, SetsEverySpanIncludingDelimiters) {
    test::Source source = test::lex_source("a (b [c] {d}) 'e");
    TokenStream ts = respan(source.tokens, 42);
    // The nested streams are visited from a worklist of pointers into `ts`, which stays unmodified
    // while they are in use.
    std::vector<const TokenStream*> pending{&ts};
    int seen = 0;
    while (!pending.empty()) {
        const TokenStream* s = pending.back();
        pending.pop_back();
        for (const TokenTree& tt : *s) {
            ++seen;
            EXPECT_EQ(tt.span, 42u);
            if (tt.is_group()) {
                EXPECT_EQ(tt.open, 42u);
                EXPECT_EQ(tt.close, 42u);
                pending.push_back(&tt.stream);
            }
        }
    }
    // The count proves that the walk reached everything: three groups, the identifiers `a`, `b`,
    // `c` and `d`, and two tokens for `'e`, its quote and its name.
    EXPECT_EQ(seen, 9);
    // Respanning must leave the text alone, so both streams print the same.
    EXPECT_EQ(norm(ts), norm(source.tokens));
}

TEST(Respan, DeepStreamDoesNotExhaustTheStack) {
    // Deep enough that one stack frame or more per level would be likely to overflow, so respan
    // has to work without recursing.
    constexpr int kDepth = 100000;
    TokenStream chain{TokenTree::ident("x", 1)};
    for (int i = 0; i < kDepth; ++i) {
        TokenStream outer;
        // Built from the inside out: the chain so far moves into a new group, which becomes the
        // whole chain. No level is copied.
        outer.push_back(TokenTree::group(Delimiter::Parenthesis, std::move(chain), 1));
        chain = std::move(outer);
    }
    chain = respan(std::move(chain), 7);
    const TokenStream* s = &chain;
    int depth = 0;
    // The loop stops at the innermost stream, whose first token is the identifier `x`, so `s` can
    // be used for the check after it.
    while (!s->empty() && s->front().is_group()) {
        EXPECT_EQ(s->front().close, 7u);
        s = &s->front().stream;
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(s->front().span, 7u);
    // Tear down level by level: the recursive destructor could overflow.
    while (!chain.empty()) {
        // The inner stream is moved out first, because assigning to `chain` destroys the group
        // that owns it. Each step then frees a single, already emptied group.
        TokenStream next = std::move(chain.back().stream);
        chain = std::move(next);
    }
}

TEST(Append, SplicesStreamsAndTokens) {
    TokenStream out = lex_fixed("a");
    append(out, lex_fixed("b c"));
    TokenStream d = lex_fixed("d");
    // Passed as an lvalue, so `d` must be copied and stay intact, which the last check confirms.
    append(out, d);
    append(out, TokenTree::ident("e"));
    TokenStream empty;
    // Appending to an empty stream is checked separately, since there are no tokens already in
    // place.
    append(empty, lex_fixed("f"));
    EXPECT_EQ(norm(out), "a b c d e");
    EXPECT_EQ(norm(empty), "f");
    EXPECT_EQ(norm(d), "d");
}

// Leaves are copied by their bytes, a run at a time; groups and long texts
// own memory and must come out as copies of their own, whatever their place
// in the stream (ASan reports a double free otherwise).
TEST(Append, CopiesOfStreamsOwnTheirMemory) {
    const char* text =
        R"(a (b c) "a literal far too long to be kept inline" d very_long_identifier_of_thirty_bytes)";
    // Starts from both an empty and a filled stream.
    for (const char* start : {"", "x"}) {
        TokenStream out = lex_fixed(start);
        {
            // `from` is destroyed before `out` is read, so any memory still shared between them
            // would be used after it was freed. Appending twice also checks that the first copy
            // left the source whole.
            TokenStream from = lex_fixed(text);
            append(out, from);
            append(out, from);
        }
        EXPECT_EQ(norm(out), norm(std::string(start) + " " + text + " " + text));
    }
}

// The compiler's comparison: a raw identifier is the name it spells, and
// never a keyword.
TEST(Identifiers, CompareAsTheCompilerDoes) {
    const struct {
        const char* text;
        const char* word;
        bool same;
    } cases[] = {
        {"cfg", "cfg", true},
        {"r#cfg", "cfg", true},
        {"r#a", "a", true},
        {"r#Vec", "Vec", true},
        {"r#cfg", "cfg_attr", false},
        {"r#cfg_attr", "cfg", false},
        {"cfg", "r", false},
        {"rrcfg", "cfg", false},
        // Keywords, strict, reserved and weak: only the plain spelling is one.
        {"mut", "mut", true},
        {"r#mut", "mut", false},
        {"r#dyn", "dyn", false},
        {"r#try", "try", false},
        {"r#union", "union", false},
        {"r#raw", "raw", false},
        {"r#safe", "safe", false},
        {"union", "union", true},
    };
    // Placeholder
    for (const auto& c : cases) {
        EXPECT_EQ(TokenTree::ident(c.text).is_ident(c.word), c.same) << c.text << " " << c.word;
    }
    // The kind of token counts as well as its text: a literal spelled like the word is not an
    // identifier.
    EXPECT_FALSE(TokenTree::literal("cfg").is_ident("cfg"));
    EXPECT_FALSE(TokenTree::literal("r#cfg").is_ident("cfg"));
    EXPECT_EQ(to_std(TokenTree::ident("r#Vec").ident_name()), "Vec");
    // ident_name drops the `r#` even from a keyword, although is_ident would not match `r#type`
    // with `type`. `rust` shows that a leading `r` without the hash is kept.
    EXPECT_EQ(to_std(TokenTree::ident("r#type").ident_name()), "type");
    EXPECT_EQ(to_std(TokenTree::ident("rust").ident_name()), "rust");
}

// `gen` is reserved only from the 2024 edition on, and the compiler hands it
// over as a plain identifier from older crates, so it must stay usable.
TEST(Keywords, StrictAndReservedButNotWeakOrEditionDependentOnes) {
    const char* keywords[] = {"as",     "fn",     "struct",  "self",    "Self",  "super",
                              "crate",  "async",  "await",   "dyn",     "try",   "abstract",
                              "become", "box",    "do",      "final",   "macro", "override",
                              "priv",   "typeof", "unsized", "virtual", "yield", "_",
                              "true",   "false",  "where",   "static"};
    for (const char* k : keywords) EXPECT_TRUE(is_keyword(k)) << k;
    // Near misses: different case, one character more, a raw spelling, and the empty string, as
    // well as the weak keywords.
    const char* words[] = {"union", "macro_rules", "auto",   "default", "raw",
                           "safe",  "r#type",      "Struct", "selff",   "",
                           "__",    "static_",     "u8",     "str",     "gen"};
    for (const char* w : words) EXPECT_FALSE(is_keyword(w)) << w;
    // Identifiers from the wire may hold any bytes.
    EXPECT_FALSE(is_keyword(std::string_view("as\0", 3)));
    // The explicit length keeps the NUL in the view. Built from a plain C string, it would be the
    // empty word already covered above.
    EXPECT_FALSE(is_keyword(std::string_view("\0", 1)));
}

}  // namespace
}  // namespace kestrow
