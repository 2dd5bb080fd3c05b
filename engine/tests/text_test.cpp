#include "syntax/text.h"
#include "cli/std_bridge.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

namespace kestrow {
namespace {

// Texts on both sides of the inline limit: the last inline byte doubles as
// the length tag, so 23 and 24 bytes are where a mix-up would show.
const std::size_t kLengths[] = {0, 1, Text::kInline - 1, Text::kInline, Text::kInline + 1, 300};

std::string sample(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(Text, CopiesMovesAndAssignmentsKeepTheBytes) {
    for (std::size_t n : kLengths) {
        SCOPED_TRACE(n);
        const std::string s = sample(n);
        Text text(s);
        EXPECT_EQ(text.size(), n);
        EXPECT_EQ(text.view(), s);

        Text copy(text);
        EXPECT_EQ(copy.view(), s);
        EXPECT_EQ(text.view(), s);
        if (n > 0) {
            EXPECT_NE(static_cast<const void*>(copy.data()), static_cast<const void*>(text.data()));
        }

        Text moved(std::move(copy));
        EXPECT_EQ(moved.view(), s);
        EXPECT_TRUE(
            copy.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined

        for (std::size_t m : kLengths) {
            Text target(sample(m) + "!");
            target = text;
            EXPECT_EQ(target.view(), s);
            Text other(sample(m) + "?");
            other = std::move(target);
            EXPECT_EQ(other.view(), s);
            EXPECT_TRUE(target.empty());  // NOLINT(bugprone-use-after-move)
        }
        Text self(s);
        const Text& alias = self;
        self = alias;
        EXPECT_EQ(self.view(), s);
    }
}

TEST(Text, ComparesAndPrintsLikeItsString) {
    Text ident("validate_bytes");
    EXPECT_TRUE(ident == "validate_bytes");
    EXPECT_TRUE("validate_bytes" == ident);
    EXPECT_TRUE(ident == std::string("validate_bytes"));
    EXPECT_FALSE(ident == "validate_byte");
    EXPECT_TRUE(ident == Text(std::string_view("validate_bytes")));
    EXPECT_LT(Text("a"), Text("b"));
    EXPECT_EQ("$" + ident, "$validate_bytes");
    EXPECT_EQ(ident + "_1", "validate_bytes_1");
    std::ostringstream printed;
    printed << ident;
    EXPECT_EQ(printed.str(), "validate_bytes");
    // Bytes that are not text, NULs included, are kept as they are.
    const std::string bytes("a\0b\xff", 4);
    EXPECT_EQ(Text(bytes).view(), bytes);
}

}  // namespace
}  // namespace kestrow
