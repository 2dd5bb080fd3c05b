/*
 * Checks the text that to_string gives for token streams and single tokens. Many cases lex a
 * source and print the result, while tests that need a particular spacing or an invisible group
 * build the TokenTree values by hand. The round trip lexes printed text again, so printer and
 * lexer must agree on what Spacing means. The deep chain at the end has to be taken apart by hand
 * once it has been printed.
 */
#include "syntax/printer.h"
#include "cli/std_bridge.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/lexer.h"

namespace kestrow {
namespace {

TEST(Printer, NormalisedText) {
    struct Case {
        const char* source;
        const char* printed;
    };
    // Expected texts are exact, blanks included. In `Vec<Vec<u8>>` the two closing `>` touch in
    // the source and print as `>>`, while the `<` before each name gets a blank on both sides.
    const Case cases[] = {
        {"a::b", "a :: b"},
        {"  fn   f(a:u8)->u8{a}  ", "fn f (a : u8) -> u8 {a}"},
        {"Vec<Vec<u8>>", "Vec < Vec < u8 >>"},
        {"&'a mut T", "& 'a mut T"},
        {"x+=1; y ..= z", "x += 1 ; y ..= z"},
        {"( ) [ ] { }", "() [] {}"},
        {"(a,)", "(a ,)"},
        {"[(a) {b}]", "[(a) {b}]"},
        {"r#type 1u8 \"s t\" b'x' r#\"q\"#", "r#type 1u8 \"s t\" b'x' r#\"q\"#"},
        {"/// doc\nstruct", "# [doc = \" doc\"] struct"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_std(to_string(lex_fixed(c.source))), c.printed) << c.source;
}

TEST(Printer, PrintedTextLexesBackToTheSameTokens) {
    const char* sources[] = {
        "pub struct S<'a, T: ?Sized + 'a> where T: Clone { a: &'a [u8; 4], b: <T as X>::Y }",
        "a::b a: :b a->b a- >b x.0.1 1..2 1. ..= $x -1",
        "#![inner] #[outer] //! d\n/// e\n/** f */",
        "match x { 'l: loop {} _ => {} }",
        "\"\\u{1F600}\\n\" 'c' b\"\\xff\" c\"x\" br##\"a\"#b\"## 0x1F_u8 1.5e-3f64",
    };
    for (const char* source : sources) {
        // Tokens are compared, not text, because printing may change blanks but not meaning: `a-
        // >b` must not come back as `a->b`.
        TokenStream tokens = lex_fixed(source);
        std::string printed = to_std(to_string(tokens));
        EXPECT_EQ(lex_fixed(printed), tokens) << source << "\nprinted as: " << printed;
    }
}

TEST(Printer, SpacingTellsStreamsApart) {
    TokenStream joint{TokenTree::punct_token(':', Spacing::Joint), TokenTree::punct_token(':')};
    // punct_token without a spacing argument gives an alone character, so the two streams differ
    // only in the spacing of their first colon.
    TokenStream alone{TokenTree::punct_token(':'), TokenTree::punct_token(':')};
    EXPECT_EQ(to_std(to_string(joint)), "::");
    EXPECT_EQ(to_std(to_string(alone)), ": :");

    TokenStream lifetime{TokenTree::punct_token('\'', Spacing::Joint), TokenTree::ident("a")};
    EXPECT_EQ(to_std(to_string(lifetime)), "'a");
    // A joint character is not glued across the end of its group.
    TokenStream in_group{
        TokenTree::group(Delimiter::Parenthesis, {TokenTree::punct_token('+', Spacing::Joint)}),
        TokenTree::ident("x")};
    EXPECT_EQ(to_std(to_string(in_group)), "(+) x");
}

TEST(Printer, InvisibleGroupPrintsItsContents) {
    TokenStream inner{TokenTree::ident("b"), TokenTree::ident("c")};
    TokenStream ts{TokenTree::ident("a"), TokenTree::group(Delimiter::None, inner),
                   TokenTree::ident("d")};
    EXPECT_EQ(to_std(to_string(ts)), "a b c d");

    // An empty invisible group adds neither text nor a second blank, giving `a d`.
    TokenStream empty{TokenTree::ident("a"), TokenTree::group(Delimiter::None, {}),
                      TokenTree::ident("d")};
    EXPECT_EQ(to_std(to_string(empty)), "a d");
    EXPECT_EQ(to_std(to_string(TokenTree::group(Delimiter::None, inner))), "b c");
}

TEST(Printer, SingleTokens) {
    EXPECT_EQ(to_std(to_string(TokenTree::ident("x"))), "x");
    EXPECT_EQ(to_std(to_string(TokenTree::punct_token('+', Spacing::Joint))), "+");
    EXPECT_EQ(to_std(to_string(TokenTree::literal("1u8"))), "1u8");
    EXPECT_EQ(to_std(to_string(lex_fixed("{ a [b] }").front())), "{a [b]}");
}

// Takes a deep chain apart level by level, since the recursive destructor
// of such a chain could itself exhaust the stack.
void dismantle(TokenStream& ts) {
    TokenStream current = std::move(ts);
    while (!current.empty()) {
        // The child stream is moved out before `current` is replaced, so each assignment destroys
        // just one shallow level. Only the last token of a level is followed, which suits a chain
        // with one group per level.
        TokenStream next = std::move(current.back().stream);
        current = std::move(next);
    }
}

TEST(Printer, DeepNestingDoesNotExhaustTheStack) {
    constexpr int kDepth = 100000;
    TokenStream chain{TokenTree::ident("x")};
    for (int i = 0; i < kDepth; ++i) {
        TokenStream outer;
        // Each pass wraps the chain once, so three passes would give `[[[x]]]`; moving avoids
        // copying everything built so far.
        outer.push_back(TokenTree::group(Delimiter::Bracket, std::move(chain)));
        chain = std::move(outer);
    }
    std::string printed = to_std(to_string(chain));
    // A mismatch here does not end the test, so the chain is still dismantled below.
    EXPECT_EQ(printed, std::string(kDepth, '[') + "x" + std::string(kDepth, ']'));
    dismantle(chain);
}

}  // namespace
}  // namespace kestrow
