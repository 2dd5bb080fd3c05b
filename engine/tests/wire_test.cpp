/*
 * Pins down the byte form of token streams from both sides: encode against a hand-written layout,
 * and decode on good, damaged and deeply nested input. Small helpers build token trees with chosen
 * span ids, or raw records as byte vectors, and bytes_of turns a vector into the string that
 * decode is given. A record opens with a tag byte, and a group is a begin record, its contents and
 * an end byte. A decode result is tested with ok before it is dereferenced, so those checks are
 * ASSERTs that end the test.
 */
#include "lib/wire.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parser.h"

namespace kestrow::wire {
namespace {

TokenTree group(Delimiter d, TokenStream inner, SpanId span, SpanId open, SpanId close) {
    TokenTree tt;
    tt.kind = TokenTree::Kind::Group;
    tt.delimiter = d;
    tt.stream = std::move(inner);
    tt.span = span;
    tt.open = open;
    tt.close = close;
    return tt;
}

TokenTree leaf(TokenTree::Kind kind, std::string text, SpanId span) {
    TokenTree tt;
    tt.kind = kind;
    tt.text = std::move(text);
    tt.span = span;
    return tt;
}

TokenTree punct(char c, Spacing spacing, SpanId span) {
    TokenTree tt;
    tt.kind = TokenTree::Kind::Punct;
    tt.punct = c;
    tt.spacing = spacing;
    tt.span = span;
    return tt;
}

std::string bytes_of(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// The byte layout is shared with the Rust side, so pin it down exactly.
TEST(Wire, EncodesTheDocumentedLayout) {
    // The literal's span has four different bytes, so 4, 3, 2, 1 in the expected output shows that
    // the low byte goes first.
    TokenStream ts{
        leaf(TokenTree::Kind::Ident, "r#ab", 1), punct(':', Spacing::Joint, 2),
        group(Delimiter::Bracket, {leaf(TokenTree::Kind::Literal, "1u8", 0x01020304)}, 5, 6, 7)};
    std::vector<std::uint8_t> expected{
        0, 1, 0, 0, 0, 4,   0, 0, 0, 'r', '#', 'a', 'b',     // ident
        1, 2, 0, 0, 0, ':', 1,                               // punct, joint
        3, 2, 5, 0, 0, 0,   6, 0, 0, 0,   7,   0,   0,   0,  // bracket group
        2, 4, 3, 2, 1, 3,   0, 0, 0, '1', 'u', '8',          // literal
        4,                                                   // group end
    };
    EXPECT_EQ(encode(ts), expected);
}

TEST(Wire, RoundTripsEveryKindWithItsSpans) {
    TokenStream nested{
        leaf(TokenTree::Kind::Ident, "x", 10),
        group(Delimiter::None, {leaf(TokenTree::Kind::Literal, "b\"\\xff\"", 11)}, 12, 13, 14),
        group(Delimiter::Parenthesis, {}, 15, 16, 17),
    };
    // The span ids all differ, so a swapped pair can be told apart. 0xFFFFFFFE is the highest id
    // that may be sent; the one above it is reserved, as the malformed cases below show.
    TokenStream ts{
        leaf(TokenTree::Kind::Ident, "struct", 1),
        leaf(TokenTree::Kind::Ident, "r#type", 2),
        punct('\'', Spacing::Joint, 3),
        leaf(TokenTree::Kind::Ident, "a", 4),
        punct('-', Spacing::Joint, 5),
        punct('>', Spacing::Alone, 6),
        leaf(TokenTree::Kind::Literal, "r#\"x\"#", 7),
        leaf(TokenTree::Kind::Literal, "", 0),  // empty text is carried, not checked
        group(Delimiter::Brace, nested, 0xFFFFFFFEu, 8, 9),
        group(Delimiter::Bracket, {punct('#', Spacing::Alone, 18)}, 19, 20, 21),
    };
    auto decoded = decode(bytes_of(encode(ts)));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, ts);
}

TEST(Wire, EmptyInputIsAnEmptyStream) {
    auto decoded = decode("");
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(decoded->empty());
}

TEST(Wire, TextBytesAreTakenAsTheyAre) {
    // Braces pick the list constructor, so the zero bytes stay in the string, where a C string
    // would stop at the first one. The two text bytes are not valid UTF-8, and decode must keep
    // them.
    std::string bytes{0, 1, 0, 0, 0, 2, 0, 0, 0, '\xff', '\xc3'};
    auto decoded = decode(bytes);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->size(), 1u);
    EXPECT_EQ((*decoded)[0].text, "\xff\xc3");
}

using Bytes = std::vector<std::uint8_t>;

// The left side is taken by value, so a chain builds on its own copy and plus can be used in
// several cases.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A group-begin record with all three spans 0.
Bytes begin(std::uint8_t delimiter) { return Bytes{3, delimiter} + Bytes(12, 0); }

TEST(Wire, MalformedBytesAreAnErrorAtTheCallSite) {
    const Bytes plus{1, 1, 0, 0, 0, '+', 0};
    // Bytes{4} is a single group-end byte, while Bytes(8, 0) is eight zeros, the room of two
    // spans. The cases with a bad delimiter or a reserved group span do close their group, which
    // leaves one fault in each. The huge length claims 0xffffffff bytes with one left.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"tag only", {0}},
        {"span cut short", {1, 1, 0}},
        {"length cut short", {0, 1, 0, 0, 0, 3, 0}},
        {"text past the end", {0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b'}},
        {"huge length", {2, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"punct without spacing", {1, 1, 0, 0, 0, '+'}},
        {"bad spacing", {1, 1, 0, 0, 0, '+', 2}},
        {"unknown tag", {5, 0, 0, 0, 0}},
        {"tag 255", {255}},
        {"bad delimiter", begin(4) + Bytes{4}},
        {"group begin cut short", {3, 1, 0, 0, 0, 0, 0, 0}},
        {"group end without begin", {4}},
        {"group closed twice", begin(0) + Bytes{4, 4}},
        {"unterminated group", begin(1) + plus},
        {"unterminated inner group", begin(1) + begin(2) + Bytes{4}},
        {"good record then garbage", plus + Bytes{9}},
        // The last id marks the engine's own internal failures.
        {"reserved leaf span", {0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}},
        {"reserved group span", Bytes{3, 0, 0xff, 0xff, 0xff, 0xff} + Bytes(8, 0) + Bytes{4}},
        {"reserved close span", Bytes{3, 0} + Bytes(8, 0) + Bytes{0xff, 0xff, 0xff, 0xff, 4}},
    };
    for (const auto& c : cases) {
        auto decoded = decode(bytes_of(c.bytes));
        ASSERT_FALSE(decoded.ok()) << c.what;
        EXPECT_EQ(decoded.error().message, "malformed token stream") << c.what;
        EXPECT_EQ(decoded.error().span, SpanRange::of(kCallSite)) << c.what;
    }
    // The helpers themselves make well-formed streams.
    EXPECT_TRUE(decode(bytes_of(begin(1) + plus + Bytes{4})).ok());
}

// `depth` nested parenthesis groups; group i (from 1, outermost) has the
// spans 3i, 3i+1 (open), 3i+2 (close).
std::string nested_bytes(int depth) {
    // For depth 2 this gives begin records with spans 3, 4, 5 and 6, 7, 8, then two end bytes. It
    // is built with loops, so a depth of 100000 needs no recursion here.
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (int i = 1; i <= depth; ++i) {
        out.push_back(3);
        out.push_back(0);
        u32(3 * i);
        u32(3 * i + 1);
        u32(3 * i + 2);
    }
    out.insert(out.end(), depth, 4);
    return bytes_of(out);
}

TEST(Wire, NestingUpToTheLimitDecodes) {
    auto decoded = decode(nested_bytes(kMaxNesting));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    int depth = 0;
    // Follows the first child by pointer, with no copy of the tree. The innermost group is counted
    // before its empty stream ends the loop, so depth comes out as the number of groups.
    const TokenStream* level = &*decoded;
    while (!level->empty()) {
        ++depth;
        level = &(*level)[0].stream;
    }
    EXPECT_EQ(depth, kMaxNesting);
}

TEST(Wire, NestingPastTheLimitIsAnErrorAtTheFirstGroupTooDeep) {
    for (int depth : {kMaxNesting + 1, 100000}) {
        auto decoded = decode(nested_bytes(depth));
        ASSERT_FALSE(decoded.ok()) << depth;
        EXPECT_NE(decoded.error().message.find("nest too deeply"), std::string::npos);
        const SpanId culprit = kMaxNesting + 1;
        // The range runs from the opening to the closing delimiter and leaves out the group's own
        // span. With a limit of 2, group 3 would be the culprit and the range 10 to 11.
        EXPECT_EQ(decoded.error().span, (SpanRange{3 * culprit + 1, 3 * culprit + 2}));
    }
}

}  // namespace
}  // namespace kestrow::wire
