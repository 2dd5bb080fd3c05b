/*
 * Exercises Template, which is built from text with `$name` holes and fills them from the bindings
 * given to expand or expand_into. Many results are compared as text through norm, while tests
 * about spacing, spans or exact tokens look into the stream itself. Bindings take single tokens or
 * whole streams, and a stream bound as an rvalue can be consumed by the expansion. Failures are
 * not thrown but travel in the returned stream, where find_internal_error looks for them.
 */
#include "syntax/template.h"

#include <gtest/gtest.h>

#include "syntax/error.h"
#include "syntax/lexer.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow {
namespace {

using test::norm;

TEST(Template, SplicesStreamsAndTokensAtAnyDepth) {
    static const Template impl{R"(
        impl $trait for $name {
            fn f(&self) -> [$ty; 2] { { ($name::new($args)) } }
        })"};
    TokenStream trait_path = lex_fixed("a::B<u8>");
    TokenTree name = TokenTree::ident("Foo");
    TokenStream ty = lex_fixed("Vec<u8>");
    TokenStream args = lex_fixed("1, 2");
    // `name` is one token and the others are streams; it fills a hole at the top level and another
    // three groups down.
    TokenStream out =
        impl.expand({{"trait", trait_path}, {"name", name}, {"ty", ty}, {"args", args}});
    // A spliced stream ends alone: `Vec<u8>` is not joined to the `;` after it.
    EXPECT_EQ(
        norm(out),
        norm("impl a::B<u8> for Foo { fn f(&self) -> [Vec<u8> ; 2] { { (Foo::new(1, 2)) } } }"));
}

TEST(Template, EmptyValuesVanishAndHolesRepeat) {
    static const Template t{"$a fn $b($a) $b$b"};
    TokenStream nothing;
    TokenTree x = TokenTree::ident("x");
    // With `a` empty, the leading hole leaves no trace and `($a)` becomes `()`. Adjacent holes, as
    // in `$b$b`, are filled separately and give `x x`.
    EXPECT_EQ(norm(t.expand({{"a", nothing}, {"b", x}})), "fn x () x x");
}

TEST(Template, TemplateTokensAtCallSiteSplicedTokensKeepTheirSpans) {
    static const Template t{"struct $name { v: $ty }"};
    test::Source source = test::lex_source("Foo Option<u8>");
    const TokenTree& name = source.tokens[0];
    // Everything after `Foo` belongs to the type: `Option`, `<`, `u8` and `>`, four tokens.
    TokenStream ty(source.tokens.begin() + 1, source.tokens.end());
    TokenStream out = t.expand({{"name", name}, {"ty", ty}});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].span, kCallSite);
    EXPECT_EQ(out[1].span, name.span);
    const TokenTree& body = out[2];
    EXPECT_EQ(body.span, kCallSite);
    EXPECT_EQ(body.open, kCallSite);
    EXPECT_EQ(body.close, kCallSite);
    // The template's `v` and `:` plus the four type tokens make six, which is why the type starts
    // at index 2 below.
    ASSERT_EQ(body.stream.size(), 6u);
    EXPECT_EQ(body.stream[0].span, kCallSite);  // v
    for (std::size_t i = 0; i < ty.size(); ++i) EXPECT_EQ(body.stream[2 + i], ty[i]);
}

TEST(Template, OperatorsAndLifetimesComeOutAsTheLexerMakesThem) {
    const char* text = "a::b -> c => d == e != f >> g << h &'a i ..= j";
    Template t{text};
    TokenStream out = t.expand();
    EXPECT_EQ(out, lex_fixed(text));
    // `::` is a joint `:` and an alone `:`; `'a` a joint quote and an ident.
    EXPECT_TRUE(out[1].is_punct(':') && out[1].spacing == Spacing::Joint);
    EXPECT_TRUE(out[2].is_punct(':') && out[2].spacing == Spacing::Alone);
    // Each operator character is a token of its own. Counting from `a` at 0, `::` takes 1 and 2,
    // `<<` takes 19 and 20, and `&` is 22, so the quote lands on 23 and its name on 24.
    EXPECT_TRUE(out[23].is_punct('\'') && out[23].spacing == Spacing::Joint);
    EXPECT_TRUE(out[24].is_ident("a"));
}

TEST(Template, PunctuationBeforeAHoleIsNotJoinedToTheValue) {
    static const Template t{"<$t> &$u"};
    TokenStream qualified = lex_fixed("<X as Y>::Z");
    TokenStream lifetime = lex_fixed("'a");
    TokenStream out = t.expand({{"t", qualified}, {"u", lifetime}});
    // If the template's `<` were joint, it would print glued to the `<` that opens the value, as
    // `<<`.
    EXPECT_EQ(norm(out), norm("< <X as Y>::Z > & 'a"));
    ASSERT_TRUE(out[0].is_punct('<'));
    EXPECT_EQ(out[0].spacing, Spacing::Alone);
}

TEST(Template, SplicedTokensKeepTheirSpacing) {
    // Spliced user tokens are copied as they are: a type cut out of
    // `a: Option<u8>,` keeps its joint `>`, so a re-emitted item prints as
    // it was written.
    static const Template t{"$ty,"};
    TokenStream ty = lex_fixed("Option<u8>,");
    // Drops the comma and leaves the `>` last, still joint because the comma touched it in the
    // source. The template then supplies its own comma, so the result equals the original tokens.
    ty.pop_back();
    TokenStream out = t.expand({{"ty", ty}});
    EXPECT_EQ(out, lex_fixed("Option<u8>,"));
}

TEST(Template, ExpandIntoAppends) {
    static const Template t{"x $v"};
    TokenStream out = lex_fixed("start");
    TokenTree one = int_literal(1, "u8");
    t.expand_into(out, {{"v", one}});
    // The output is not cleared between calls, so each one adds `x 1u8` after what is there. `one`
    // is bound as an lvalue and stays usable for the second call.
    t.expand_into(out, {{"v", one}});
    EXPECT_EQ(norm(out), "start x 1u8 x 1u8");
}

// Template tokens are copied by their bytes where they own nothing; a text
// too long to be kept inline owns memory and must be copied for real, each
// expansion its own (ASan reports a double free otherwise).
TEST(Template, TokensWithLongTextsAreCopiedForEveryExpansion) {
    static const Template t{
        R"(a { "a string literal far too long to be kept inline" $v very_long_identifier_of_thirty_bytes } z)"};
    TokenTree v = TokenTree::ident("v");
    TokenStream first = t.expand({{"v", v}});
    TokenStream second = t.expand({{"v", v}});
    const char* expected =
        R"(a { "a string literal far too long to be kept inline" v very_long_identifier_of_thirty_bytes } z)";
    EXPECT_EQ(norm(first), norm(expected));
    // Destroys the first expansion's tokens before the second is read; texts shared between the
    // two would be gone by the next check.
    first.clear();
    EXPECT_EQ(norm(second), norm(expected));
}

TEST(Template, StreamsBoundAsRvaluesMoveIntoSingleHolesAndCopyIntoRepeatedOnes) {
    static const Template once{"fn f() { [$body] }"};
    TokenStream body = lex_fixed("a, (b, c)");
    // With a single `$body` hole the stream can be moved instead of copied, which leaves `body`
    // empty afterwards.
    TokenStream out = once.expand({{"body", std::move(body)}});
    EXPECT_EQ(norm(out), norm("fn f() { [a, (b, c)] }"));
    EXPECT_TRUE(body.empty());  // NOLINT(bugprone-use-after-move): moved into the expansion

    static const Template twice{"$v + $v"};
    TokenStream value = lex_fixed("(x)");
    // Both holes need the value, so moving it into the first would leave nothing for the second.
    EXPECT_EQ(norm(twice.expand({{"v", std::move(value)}})), "(x) + (x)");
}

TEST(Template, ARvalueBindingServesOneExpansion) {
    static const Template first{"a $v"};
    static const Template second{"b $v"};
    TokenStream value = lex_fixed("x");
    // A named array lets the same binding reach two expansions. Although it is const, the first
    // expansion uses up the value, and the second reports that instead of splicing an empty
    // stream.
    const Template::Binding reused[] = {{"v", std::move(value)}};
    EXPECT_EQ(norm(first.expand(reused)), "a x");
    auto failure = find_internal_error(second.expand(reused));
    // Ends the test if no error was found, since the next line dereferences it.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "template value $v used after it was moved");
}

TEST(Template, DollarWithoutANameStaysPunctuation) {
    // One `$` stands before a blank and the other at the very end of the text, so neither has a
    // name to form a hole.
    static const Template t{"$ ( ) $"};
    EXPECT_EQ(norm(t.expand()), "$ () $");
}

TEST(Template, UnboundHoleIsAnInternalError) {
    static const Template t{"fn f() { [$missing] }"};
    TokenTree x = TokenTree::ident("x");
    // The binding `other` matches no hole, and the error names the hole left unfilled, even though
    // it sits two groups deep.
    auto failure = find_internal_error(t.expand({{"other", x}}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "unbound template hole $missing");
}

}  // namespace
}  // namespace kestrow
