#include "lib/bridge_plan.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/kestrow_engine.h"
#include "syntax/error.h"

namespace kestrow::bridge {
namespace {

// Has to differ from kCallSite, the default of the helpers below: the span cases pair a token at
// each and expect two built tokens.
constexpr SpanId kUser = 7;

// The plan as (kind, what): each built token's text or character, each
// copy's number, each group's delimiter.
std::vector<std::pair<uint32_t, std::string>> planned(const TokenStream& ts) {
    Plan plan;
    // Qualified because the local variable `plan` hides the function of the same name.
    bridge::plan(ts, plan);
    EXPECT_TRUE(plan.ok());
    std::vector<std::pair<uint32_t, std::string>> out;
    for (size_t n = 0; n < plan.op_count(); ++n) {
        // Operations lie end to end, four words each, so operation 2 starts at word 8. Word 0 is
        // the kind; the meaning of words 2 and 3 depends on it.
        const uint32_t* op = plan.ops() + 4 * n;
        std::string what;
        // KESTROW_OP_END falls through every case and keeps an empty `what`, which is why the
        // expected lists write it as "".
        switch (op[0]) {
            case KESTROW_OP_IDENT:
            case KESTROW_OP_RAW_IDENT:
            // Word 2 is an offset into the shared texts and word 3 a length, so the text needs no
            // terminator.
            case KESTROW_OP_LITERAL: what.assign(plan.texts().data() + op[2], op[3]); break;
            case KESTROW_OP_PUNCT:
                what = std::string(1, static_cast<char>(op[2])) + (op[3] ? " joint" : "");
                break;
            case KESTROW_OP_COPY:
            case KESTROW_OP_BEGIN: what = std::to_string(op[2]); break;
        }
        out.emplace_back(op[0], what);
    }
    return out;
}

std::pair<uint32_t, std::string> op(uint32_t kind, std::string what) { return {kind, what}; }

TokenTree ident(const char* text, SpanId span = kCallSite) { return TokenTree::ident(text, span); }
TokenTree punct(char c, Spacing spacing = Spacing::Alone, SpanId span = kCallSite) {
    return TokenTree::punct_token(c, spacing, span);
}

TEST(BridgePlan, RepeatedTokensAreCopiesOfTheFirst) {
    // `::core::u8 (::core 1 1)`: every token but `u8` and the literals repeats.
    TokenStream ts{punct(':', Spacing::Joint),
                   punct(':'),
                   ident("core"),
                   punct(':', Spacing::Joint),
                   punct(':'),
                   ident("u8"),
                   TokenTree::group(Delimiter::Parenthesis,
                                    {punct(':', Spacing::Joint), punct(':'), ident("core"),
                                     TokenTree::literal("1"), TokenTree::literal("1")})};
    // Numbers are given to built tokens in order from 0: the joint colon is 0, the lone colon 1
    // and `core` 2. A copy names that number, and numbering carries on into groups, so the colons
    // and `core` inside the parentheses refer to the ones built outside.
    EXPECT_EQ(planned(ts), (std::vector{
                               op(KESTROW_OP_PUNCT, ": joint"),
                               op(KESTROW_OP_PUNCT, ":"),
                               op(KESTROW_OP_IDENT, "core"),
                               op(KESTROW_OP_COPY, "0"),
                               op(KESTROW_OP_COPY, "1"),
                               op(KESTROW_OP_IDENT, "u8"),
                               op(KESTROW_OP_BEGIN, "0"),
                               op(KESTROW_OP_COPY, "0"),
                               op(KESTROW_OP_COPY, "1"),
                               op(KESTROW_OP_COPY, "2"),
                               // Literals are built every time, and not numbered.
                               op(KESTROW_OP_LITERAL, "1"),
                               op(KESTROW_OP_LITERAL, "1"),
                               op(KESTROW_OP_END, ""),
                           }));
}

TEST(BridgePlan, TokensThatDifferInAnythingAreBuiltApart) {
    // Each case: a token, then one that differs from it in one way only.
    const struct {
        const char* what;
        TokenStream ts;
        std::pair<uint32_t, std::string> second;
    } cases[] = {
        {"span", {ident("T"), ident("T", kUser)}, op(KESTROW_OP_IDENT, "T")},
        {"span of punctuation",
         {punct('+'), punct('+', Spacing::Alone, kUser)},
         op(KESTROW_OP_PUNCT, "+")},
        {"spacing", {punct('&'), punct('&', Spacing::Joint)}, op(KESTROW_OP_PUNCT, "& joint")},
        {"rawness", {ident("type"), ident("r#type")}, op(KESTROW_OP_RAW_IDENT, "type")},
        {"length", {ident("ab"), ident("a")}, op(KESTROW_OP_IDENT, "a")},
        // The same first and last four bytes, and the same span.
        {"length between the same ends",
         {ident("abab", kUser), ident("ababab", kUser)},
         op(KESTROW_OP_IDENT, "ababab")},
        {"length between the same ends, longer",
         {ident("abcdefgh", kUser), ident("abcdefghabcdefgh", kUser)},
         op(KESTROW_OP_IDENT, "abcdefghabcdefgh")},
        {"character", {punct('<'), punct('>')}, op(KESTROW_OP_PUNCT, ">")},
        {"kind", {ident("a"), TokenTree::literal("a")}, op(KESTROW_OP_LITERAL, "a")},
        // Found by search to share the plan's 32-bit hash, and their first
        // eight bytes: only the comparison of the texts tells them apart.
        {"the last bytes",
         {ident("aaaaaaaa0CfkfiRy"), ident("aaaaaaaaaUgCcfd_")},
         op(KESTROW_OP_IDENT, "aaaaaaaaaUgCcfd_")},
        // Past sixteen bytes the key holds the ends alone: the middle byte is
        // told apart by the comparison of the whole texts.
        {"the middle byte of a long text",
         {ident("abcdefghXijklmnop", kUser), ident("abcdefghYijklmnop", kUser)},
         op(KESTROW_OP_IDENT, "abcdefghYijklmnop")},
    };
    for (const auto& c : cases) {
        auto ops = planned(c.ts);
        ASSERT_EQ(ops.size(), 2u) << c.what;
        EXPECT_EQ(ops[1], c.second) << c.what;
    }
}

// The bridge cannot build `r#a` as a plain identifier: a raw one, however
// short, goes over as its name and the raw operation.
TEST(BridgePlan, RawIdentifiersAreBuiltRaw) {
    // The built text has lost its `r#`; the operation alone carries the rawness. The last three
    // cases start with `r` but have no `#` after it, so they must stay plain and keep every
    // character.
    const struct {
        const char* text;
        std::pair<uint32_t, std::string> built;
    } cases[] = {
        {"r#a", op(KESTROW_OP_RAW_IDENT, "a")},
        {"r#ab", op(KESTROW_OP_RAW_IDENT, "ab")},
        {"r#type", op(KESTROW_OP_RAW_IDENT, "type")},
        {"r#a_very_long_raw_identifier", op(KESTROW_OP_RAW_IDENT, "a_very_long_raw_identifier")},
        {"r", op(KESTROW_OP_IDENT, "r")},
        {"ra", op(KESTROW_OP_IDENT, "ra")},
        {"r_a", op(KESTROW_OP_IDENT, "r_a")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planned({ident(c.text, kUser)}), (std::vector{c.built})) << c.text;
    }
}

TEST(BridgePlan, ManyDistinctTokensKeepTheirNumbers) {
    // Enough tokens to fill any small table, each repeated once after all
    // of them.
    TokenStream ts;
    // The first round meets each name for the first time, the second meets each one again, when
    // all 3000 are already known.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i)
            ts.push_back(TokenTree::ident(Text("name" + std::to_string(i))));
    }
    auto ops = planned(ts);
    ASSERT_EQ(ops.size(), 6000u);
    // For i = 5, operation 5 builds `name5` and operation 3005 is a copy of number 5. A number
    // lost or shifted while the plan grows would show up in the second half.
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(ops[i], op(KESTROW_OP_IDENT, "name" + std::to_string(i)));
        EXPECT_EQ(ops[3000 + i], op(KESTROW_OP_COPY, std::to_string(i)));
    }
}

TEST(BridgePlan, RebuildsTheStreamWithItsSpans) {
    test::Source source =
        test::lex_source("impl<'a> r#type for [u8; 2] { fn f(&self) -> &'a str { \"x\" } } ::a::b");
    TokenStream ts = source.tokens;
    // Adds shapes to the lexed source: a group without visible delimiters that has a span of its
    // own, and an empty group, whose begin and end have nothing between them.
    ts.push_back(TokenTree::group(Delimiter::None, {ident("T", kUser), punct('+')}, kUser));
    ts.push_back(TokenTree::group(Delimiter::Brace, {}));
    Plan plan;
    bridge::plan(ts, plan);
    EXPECT_FALSE(plan.internal_span());
    // The expected side passes through as_rebuilt, so the comparison is with the form unplan is
    // meant to return and not with the input stream as it stands.
    EXPECT_EQ(unplan(plan.ops(), plan.op_count(), {plan.texts().data(), plan.texts().size()}),
              as_rebuilt(ts));
}

TEST(BridgePlan, MarksAnAnswerThatMayBeAnInternalFailure) {
    auto internal_span = [](const TokenStream& ts) {
        Plan plan;
        bridge::plan(ts, plan);
        return plan.internal_span();
    };
    // An ordinary token comes first, so the flag can't depend on the error opening the stream.
    TokenStream ts{ident("x")};
    append(ts, internal_error("internal error: broken"));
    EXPECT_TRUE(internal_span(ts));
    // A compile error alone doesn't raise the flag: this one is built the usual way, at a user's
    // span.
    EXPECT_FALSE(internal_span(Error("plain", SpanRange::of(kUser)).to_compile_error()));
    // An empty stream is a valid plan with no operations and size 0, not an error.
    Plan empty;
    bridge::plan({}, empty);
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.op_count(), 0u);
    EXPECT_EQ(empty.size(), 0u);
}

}  // namespace
}  // namespace kestrow::bridge
