// The engine's own containers, against the standard library's behaviour
// where the engine relies on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "base/box.h"
#include "base/format.h"
#include "base/function_ref.h"
#include "base/optional.h"
#include "base/result.h"
#include "base/sort.h"
#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "cli/std_bridge.h"

namespace kestrow {
namespace {

// An element that counts the live copies of itself, to show that every
// constructed element is destroyed exactly once.
struct Counted {
    // Shared by all tests that use Counted, so each of them has to bring it back to 0 before it
    // ends.
    static inline int live = 0;
    std::string value;
    explicit Counted(std::string v) : value(std::move(v)) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    // The moved-from object still exists and will run its destructor, so a move adds one to the
    // count just as a copy does.
    Counted(Counted&& other) noexcept : value(std::move(other.value)) { ++live; }
    // Assignment creates and destroys no object, so the count stays as it is.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) noexcept = default;
    ~Counted() { --live; }
    bool operator==(const Counted& other) const { return value == other.value; }
};

// Copies out only the strings. The loop takes references, so `live` does not change while a test
// looks at a vector.
std::vector<std::string> values(const Vec<Counted>& v) {
    std::vector<std::string> out;
    for (const Counted& c : v) out.push_back(c.value);
    return out;
}

TEST(BaseStr, SearchesLikeStringView) {
    const std::string_view texts[] = {"", "a", "abcabc", "xx::yy::", "::"};
    const std::string_view needles[] = {"", "a", "bc", "::", "abcabcd", "c"};
    for (std::string_view text : texts) {
        Str s(text.data(), text.size());
        for (std::string_view needle : needles) {
            Str n(needle.data(), needle.size());
            // The positions cover the start, the inside and places beyond the end: 7 is past the
            // six characters of "abcabc". For rfind, npos means a search from the very end.
            for (size_t from : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, Str::npos}) {
                SCOPED_TRACE(std::string(text) + " / " + std::string(needle) + " / " +
                             std::to_string(from));
                if (from != Str::npos) {
                    EXPECT_EQ(s.find(n, from), text.find(needle, from));
                }
                EXPECT_EQ(s.rfind(n, from), text.rfind(needle, from));
                // An empty needle has no first character to search for.
                if (!needle.empty()) {
                    if (from != Str::npos) {
                        EXPECT_EQ(s.find(needle[0], from), text.find(needle[0], from));
                    }
                    EXPECT_EQ(s.rfind(needle[0], from), text.rfind(needle[0], from));
                }
            }
            EXPECT_EQ(s.starts_with(n), text.starts_with(needle));
            EXPECT_EQ(s.ends_with(n), text.ends_with(needle));
            // Only the sign is compared, since the size of a nonzero result carries no meaning.
            EXPECT_EQ(s.compare(n) < 0, text.compare(needle) < 0);
            EXPECT_EQ(s == n, text == needle);
        }
    }
    // substr clamps its start and its count, as string_view's does for the count.
    EXPECT_EQ(sv(Str("abc").substr(1)), "bc");
    EXPECT_EQ(sv(Str("abc").substr(1, 99)), "bc");
    // A start equal to the size is valid and gives an empty view.
    EXPECT_EQ(sv(Str("abc").substr(3)), "");
    // Bytes compare unsigned, a prefix first.
    EXPECT_TRUE(Str("a") < Str("\xC3\xA9"));
    EXPECT_TRUE(Str("ab") < Str("abc"));
}

TEST(BaseString, BuildsAndEditsLikeStdString) {
    String s;
    std::string expected;
    // Ten one-digit and ninety two-digit numbers, each with a comma, make 290 characters.
    for (int i = 0; i < 100; ++i) {  // across several reallocations
        s += to_string(i);
        s.push_back(',');
        expected += std::to_string(i) + ",";
    }
    EXPECT_EQ(to_std(s), expected);
    EXPECT_EQ(strlen(s.c_str()), s.size());  // kept NUL-terminated

    String t("hello world");
    t.insert(5, ",");
    EXPECT_EQ(t, "hello, world");
    // Removes the seven characters of "hello, ". Further down, erase(3) cuts to the end, and the
    // count of 99 is limited to what is left.
    t.erase(0, 7);
    EXPECT_EQ(t, "world");
    t.erase(3);
    EXPECT_EQ(t, "wor");
    t.erase(1, 99);
    EXPECT_EQ(t, "w");

    // Appending a view of itself.
    String self("ab");
    // The view points into the buffer that append may have to replace, so the source characters
    // must survive the growth.
    self.append(self.view());
    EXPECT_EQ(self, "abab");

    String copied = self;
    String moved = std::move(copied);
    EXPECT_EQ(moved, "abab");
    // The engine's String promises to be empty after a move, which std::string does not.
    EXPECT_TRUE(copied.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(String() + "x" + 'y' + Str("z"), "xyz");
    EXPECT_EQ(String(3, '-'), "---");
}

TEST(BaseFormat, DecimalOfEveryRange) {
    EXPECT_EQ(to_string(0), "0");
    EXPECT_EQ(to_string(-7), "-7");
    EXPECT_EQ(to_string(ULLONG_MAX), std::to_string(ULLONG_MAX));
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so plainly negating the value as a
    // long long would overflow.
    EXPECT_EQ(to_string(LLONG_MIN), std::to_string(LLONG_MIN));
    EXPECT_EQ(to_string(LLONG_MAX), std::to_string(LLONG_MAX));
    EXPECT_EQ(to_string(size_t{4096}), "4096");
}

TEST(BaseVec, EveryElementIsDestroyedOnce) {
    {
        Vec<Counted> v;
        for (int i = 0; i < 50; ++i) v.emplace_back(std::to_string(i));
        // An element of the vector itself, pushed while it grows.
        v.reserve(v.size());
        // The argument refers into the block that growth replaces, so the new element must be made
        // while the old one is still readable.
        v.push_back(v[0]);
        EXPECT_EQ(v.back().value, "0");
        Vec<Counted> copy = v;
        EXPECT_EQ(copy, v);
        Vec<Counted> moved = std::move(copy);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
        // Of the 51 elements, indices 1 to 48 go. The first, the old index 49 and the pushed copy
        // of "0" remain.
        moved.erase(moved.begin() + 1, moved.begin() + 49);
        EXPECT_EQ(values(moved), (std::vector<std::string>{"0", "49", "0"}));
        moved.insert(moved.begin() + 1, Counted("x"));
        EXPECT_EQ(values(moved), (std::vector<std::string>{"0", "x", "49", "0"}));
        moved.pop_back();
        moved.pop_back();
        EXPECT_EQ(values(moved), (std::vector<std::string>{"0", "x"}));
        Vec<Counted> appended;
        appended.append_moved(moved.begin(), moved.end());
        // The line before moves its elements in and this one copies, so both ways of appending are
        // covered. Only `v[0]` is taken.
        appended.append(v.begin(), v.begin() + 1);
        EXPECT_EQ(values(appended), (std::vector<std::string>{"0", "x", "0"}));
        // The target holds 51 elements and receives 3, so the surplus must be destroyed as well.
        v = appended;
        EXPECT_EQ(v.size(), 3u);
    }
    // All the vectors are gone by now. A positive count would mean an element was never destroyed,
    // a negative one that some were destroyed twice.
    EXPECT_EQ(Counted::live, 0);
    Vec<int> listed{1, 2, 3};
    EXPECT_EQ(to_std(listed), (std::vector<int>{1, 2, 3}));
}

// Strings own heap memory and move by their bytes; Counted moves by its
// constructor. Either way each value survives growth (small blocks and
// large ones, which grow differently) and a whole-vector move exactly once
// (ASan reports a double free or a leak).
TEST(BaseVec, ValuesSurviveGrowthAndWholeVectorMoves) {
    // Forty equal letters and the number: 27 gives forty times `b` and then "27". The length is
    // beyond the usual in-object storage of std::string, and the number makes each value distinct.
    auto text = [](int i) { return std::string(40, 'a' + i % 26) + std::to_string(i); };
    {
        Vec<String> big;
        for (int i = 0; i < 5000; ++i) big.push_back(String(text(i)));
        // Makes sure the vector really got past 64 KiB, or the test would not cover the growth of
        // large blocks.
        ASSERT_GT(big.capacity() * sizeof(String), 64u * 1024);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(big[i], Str(text(i)));
    }
    {
        Vec<String> from;
        Vec<Counted> counted_from;
        for (int i = 0; i < 40; ++i) {
            from.push_back(String(text(i)));
            counted_from.emplace_back(text(i));
        }
        // Starts with one element, so the moved ones must land behind it; `counted_to` below
        // covers an empty target.
        Vec<String> to{String("first")};
        to.append_moved(std::move(from));
        Vec<Counted> counted_to;
        counted_to.append_moved(std::move(counted_from));
        ASSERT_EQ(to.size(), 41u);
        EXPECT_EQ(to[0], "first");
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(to[i + 1], Str(text(i)));
            EXPECT_EQ(counted_to[i].value, text(i));
        }
        // The sources are empty and usable again.
        EXPECT_TRUE(from.empty());
        EXPECT_TRUE(counted_from.empty());
        from.push_back(String("again"));
        EXPECT_EQ(from[0], "again");
        // Forty and not eighty: the emptied source may not keep moved-from elements alive.
        EXPECT_EQ(Counted::live, 40);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(BaseOptionalAndResult, HoldAndReleaseTheirValue) {
    {
        Optional<Counted> o;
        EXPECT_FALSE(o);
        // Assigns into an empty Optional, which has to construct a value rather than assign to
        // one.
        o = Counted("a");
        Optional<Counted> copy = o;
        EXPECT_EQ(copy->value, "a");
        // Destroys the held value at once, and emplace then builds a new one in place from the
        // literal.
        o = nullopt;
        EXPECT_FALSE(o.has_value());
        o.emplace("b");
        // The fallback is ignored because a value is present.
        EXPECT_EQ(o.value_or(Counted("z")).value, "b");
        Optional<String> from_literal = "text";
        EXPECT_EQ(*from_literal, "text");

        BasicResult<Counted, String> ok(Counted("v"));
        BasicResult<Counted, String> failed(String("no"));
        ASSERT_TRUE(ok);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), "no");
        // The two sides hold different types, so the old Counted must be destroyed and a String
        // constructed in its place.
        ok = failed;  // a value replaced by an error
        EXPECT_FALSE(ok);
        BasicResult<Counted, String> moved = std::move(ok);
        EXPECT_EQ(moved.error(), "no");
        BasicResult<Counted, String> again(Counted("w"));
        // The opposite change, an error replaced by a value, this time through move assignment.
        moved = std::move(again);
        EXPECT_EQ(moved->value, "w");
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(BaseBox, CopiesItsValue) {
    {
        Box<Counted> a(Counted("a"));
        Box<Counted> b = a;
        // Writing through the copy must not show in `a`: each Box owns a value of its own.
        b->value = "b";
        EXPECT_EQ(a->value, "a");
        Box<Counted> empty;
        EXPECT_FALSE(empty);
        // Copying an empty Box has to give another empty one without reading a value.
        Box<Counted> copy_of_empty = empty;
        EXPECT_FALSE(copy_of_empty);
        // The value that `a` held before must be released here, which the count at the end
        // confirms.
        a = std::move(b);
        EXPECT_EQ(a->value, "b");
    }
    EXPECT_EQ(Counted::live, 0);
}

int twice(int x) { return 2 * x; }

TEST(BaseFunctionRef, CallsFunctionsAndCallables) {
    int offset = 10;
    auto add = [&offset](int x) { return x + offset; };
    // The callable has to be a named variable that outlives `f`, since FunctionRef only refers to
    // it.
    FunctionRef<int(int)> f = add;
    FunctionRef<int(int)> g = twice;
    EXPECT_EQ(f(1), 11);
    offset = 20;  // a reference, not a copy
    EXPECT_EQ(f(1), 21);
    EXPECT_EQ(g(4), 8);
}

TEST(BaseSort, SortsStablyAndSearchesLikeTheStandardOnes) {
    // `order` is the position before sorting and takes no part in the comparison, so it reveals
    // whether equal keys kept their order.
    struct Pair {
        int key;
        int order;
    };
    std::vector<Pair> pairs;
    // The keys run 0, 2, 4, 1, 3 and repeat, so each of the five occurs eight times and there are
    // many ties.
    for (int i = 0; i < 40; ++i) pairs.push_back({(i * 7) % 5, i});
    std::vector<Pair> expected = pairs;
    std::stable_sort(expected.begin(), expected.end(),
                     [](Pair a, Pair b) { return a.key < b.key; });
    sort(pairs.data(), pairs.data() + pairs.size(), [](Pair a, Pair b) { return a.key < b.key; });
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].key, expected[i].key);
        EXPECT_EQ(pairs[i].order, expected[i].order);
    }

    const int sorted[] = {1, 3, 3, 3, 7, 9};
    const int* end = sorted + 6;
    // Covers values below, between, equal to and above the elements. For 3 the lower bound is
    // index 1 and the upper bound index 4; for 10 both are the end.
    for (int v = 0; v <= 10; ++v) {
        EXPECT_EQ(lower_bound(sorted, end, v), std::lower_bound(sorted, end, v)) << v;
        EXPECT_EQ(upper_bound(sorted, end, v), std::upper_bound(sorted, end, v)) << v;
        EXPECT_EQ(binary_search(sorted, end, v), std::binary_search(sorted, end, v)) << v;
    }
    EXPECT_EQ(lower_bound(sorted, sorted, 3), sorted);  // empty range
}

}  // namespace
}  // namespace kestrow
