/*
 * Checks what #[make_ule] makes of Rust enums by expanding short pieces of Rust text and examining
 * the result. The expansion tests pass an enum to expand_make_ule, which parses it, runs the
 * macro's implementation and returns the output tokens, their normalised text and the compile
 * error if there is one. From there item_heads reduces the tokens to one head per item, for
 * comparing the list of generated items, while searches in the text look at match arms, constants
 * and attributes. Strings searched for must be in the output's printed form, so they go through
 * norm or are spelled that way by hand. The last test leaves the macro aside and calls
 * get_expr_int directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "make_ule/enum_impl.h"
#include "tests/make_ule_fixture.h"

namespace kestrow::make_ule {
namespace {

using test::expand_make_ule;
using test::item_heads;
using test::norm;

// The heads of what follows an accepted enum, in order.
std::vector<std::string> accepted_heads(const std::string& name, const std::string& vis = "") {
    // The companion is FooULE whatever the enum is called, because expand_make_ule uses that name
    // by default. `vis` goes before the struct alone, as impls take no visibility.
    return {norm(vis + " struct FooULE(::kestrow::ule::Discriminant<" + name + ">)"),
            norm("unsafe impl ::kestrow::ule::ULE for FooULE"),
            norm("impl ::kestrow::ule::AsULE for " + name), norm("impl " + name),
            norm("impl<'a> ::kestrow::maps::KestMapKV<'a> for " + name)};
}

// 2 when both checks admit exactly `min..=max` ("0u8" .. "255u8"): the
// validator by the runtime's range check, `new_from_u8` by an arm for every
// value and none outside; -1 otherwise.
int range_uses(const std::string& text, const std::string& min, const std::string& max) {
    // std::stoi stops at the first character that is not a digit, so "16u8" reads as 16; the
    // suffix is put back wherever a needle is built.
    const int low = std::stoi(min), high = std::stoi(max);
    // Counts the arms for one value in `text`, which must already be normalised because the needle
    // is. The search moves on by one character after each hit.
    auto arms = [&](int value) {
        const std::string arm = norm(std::to_string(value) + "u8 =>");
        int uses = 0;
        for (auto at = text.find(arm); at != std::string::npos; at = text.find(arm, at + 1)) {
            // `1u8 =>` is not an arm for 1 inside `201u8 =>`.
            if (at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) ++uses;
        }
        return uses;
    };
    // The values next to the range are probed for stray arms: for 5..=9 these are 4 and 10. At 0
    // and 255 there is no neighbour that a u8 could hold, so that side is skipped.
    if ((low > 0 && arms(low - 1) != 0) || (high < 255 && arms(high + 1) != 0)) return -1;
    for (int value = low; value <= high; ++value) {
        // Exactly one arm is required, so a value listed twice fails just as a missing one does.
        if (arms(value) != 1) return -1;
    }
    // The bounds are expected in decimal with a u8 suffix, however the enum spelled them: `A =
    // 0x10` must give `16u8, 16u8`.
    const std::string range_check =
        norm("::kestrow::__kestrow_internal_reexport::bytes_in_range(bytes, " +
             std::to_string(low) + "u8, " + std::to_string(high) + "u8)");
    return text.find(range_check) == std::string::npos ? -1 : 2;
}

// `min` and `max` are the smallest and largest discriminant, not the first and last written. They
// are decimal with a suffix, as range_uses reads them.
struct AcceptCase {
    const char* body;  // the variants, in braces
    const char* min;
    const char* max;
};

// TEST_P needs a class of this name to carry the parameter; there is no state to set up.
class AcceptsEnum : public testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptsEnum, ValidatesExactlyTheDiscriminantRange) {
    const auto& c = GetParam();
    const std::string item = std::string("#[repr(u8)] enum Foo ") + c.body;
    auto e = expand_make_ule(item);
    // The message is streamed only when the expectation fails, which is when `error` holds a
    // value, so the dereference is never reached on an empty optional.
    EXPECT_FALSE(e.error) << e.error->message;
    auto heads = item_heads(e.output);
    // Stops the test here when there is no output, since front() and begin() + 1 below need at
    // least one head.
    ASSERT_FALSE(heads.empty());
    EXPECT_EQ(heads.front(), norm("enum Foo"));
    // Comparing the whole tail catches an impl that is missing, extra or out of order. The enum's
    // own head is checked apart because item_heads strips its repr attribute.
    EXPECT_EQ(std::vector<std::string>(heads.begin() + 1, heads.end()), accepted_heads("Foo"));
    EXPECT_EQ(range_uses(e.text, c.min, c.max), 2) << e.text;
}

// `name` serves both as the file name and as the test's name, so it must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
struct GoldenCase {
    const char* name;  // data/make_ule/<name>.rs
    const char* item;
};

class MakeUleEnumGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(MakeUleEnumGolden, MatchesItsFile) {
    auto e = expand_make_ule(GetParam().item);
    EXPECT_FALSE(e.error) << e.error->message;
    // The attribute line is passed separately because the item text does not contain it;
    // expand_make_ule calls the implementation directly instead of going through the attribute.
    test::expect_golden(test::golden_expansion("#[make_ule(FooULE)]", GetParam().item, e.output),
                        std::string("make_ule/") + GetParam().name + ".rs");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MakeUleEnumGolden,
    testing::Values(GoldenCase{"enum", "#[repr(u8)] pub enum Foo { A = 1, B = 2, C = 3 }"},
                    GoldenCase{"enum_without_ord",
                               "#[kestrow::skip_derive(Ord)] #[repr(u8)] #[kestrow::derive(Hash)] "
                               "pub enum Foo { A = 0 }"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The cases vary order, number base, separators and suffixes, none of which may change the range.
// For example, 3u8, 0b10, 0o4, 5i32 and 0x6_u8 read as 3, 2, 4, 5 and 6, giving 2..=6, and `1_0`
// is 10. The cases ending at 255 or starting at 0 also reach the guards in range_uses.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptsEnum,
    testing::Values(AcceptCase{"{ A = 0, B = 1, C = 2 }", "0u8", "2u8"},
                    AcceptCase{"{ B = 1, A = 0, C = 2 }", "0u8", "2u8"},
                    AcceptCase{"{ C = 9, A = 5, E = 7, B = 8, D = 6 }", "5u8", "9u8"},
                    AcceptCase{"{ A = 5, B = 6 }", "5u8", "6u8"},
                    AcceptCase{"{ A = 7 }", "7u8", "7u8"},
                    AcceptCase{"{ A = 0x10 }", "16u8", "16u8"},
                    AcceptCase{"{ A = 3u8, B = 0b10, C = 0o4, D = 5i32, E = 0x6_u8 }", "2u8",
                               "6u8"},
                    AcceptCase{"{ Hi = 255, Lo = 0xFe }", "254u8", "255u8"},
                    AcceptCase{"{ A = 1_0, B = 11 }", "10u8", "11u8"},
                    // Variant attributes do not get in the way.
                    AcceptCase{"{ /// first\n A = 1, #[allow(unused)] B = 2 }", "1u8", "2u8"}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.body); });

// The strings own their text because some messages are built by concatenation, and a pointer into
// such a temporary would dangle.
struct RejectCase {
    std::string item;
    std::string message;
    std::string at;  // the text underlined; empty for the whole item
};

// Carries the parameter for the rejected enums; what they share is that the output holds the enum
// and one error, and nothing else.
class RejectsEnum : public testing::TestWithParam<RejectCase> {};

TEST_P(RejectsEnum, KeepsEnumAroundTheError) {
    const auto& c = GetParam();
    auto e = expand_make_ule(c.item);
    // Must be an ASSERT: the next lines dereference `error`.
    ASSERT_TRUE(e.error);
    EXPECT_EQ(e.error->message, c.message);
    EXPECT_EQ(e.error->range, test::range_of(c.item, c.at.empty() ? c.item : c.at));
    // The enum stays defined; the map impl, which would name the missing
    // companion, is left out.
    auto heads = item_heads(e.output);
    // Exactly two heads means that neither the companion nor an impl was emitted. The size is
    // asserted first because both elements are indexed below.
    ASSERT_EQ(heads.size(), 2u) << e.text;
    EXPECT_EQ(heads[0], norm("enum Foo"));
    // The head ends right after the `!`, so the message sits in braces: item_heads cuts at a brace
    // group but would have kept a parenthesised one.
    EXPECT_EQ(heads[1], norm("::core::compile_error!"));
}

// Stops where the list of missing values starts, so that a case only appends its own, such as "[4,
// 5]".
const std::string kFill =
    "#[make_ule] must be applied to enums with discriminants filling the range from a minimum to a "
    "maximum; could not find ";

// The gap left by discriminants 0 and 250 alone: "[1, 2, ..., 249]", with a separator before every
// number but the first.
std::string wide_gap_list() {
    std::string list = "[";
    for (int v = 1; v <= 249; ++v) list += (v > 1 ? ", " : "") + std::to_string(v);
    return list + "]";
}

// Missing values are listed in ascending order whatever order the variants have: 3, 7, 6 spans
// 3..=7 and lacks 4 and 5. The underlined text depends on the error: a discriminant that is not an
// integer literal is marked by its expression alone, one out of range by the whole variant, and a
// gap by the whole item, since no single variant causes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsEnum,
    testing::Values(
        RejectCase{"enum Foo { A = 0 }", "#[make_ule] can only be applied to #[repr(u8)] enums",
                   ""},
        RejectCase{"#[repr(u16)] enum Foo { A = 0 }",
                   "#[make_ule] can only be applied to #[repr(u8)] enums", ""},
        RejectCase{"#[repr(u8, packed(2))] enum Foo { A = 0 }",
                   "#[make_ule] can only be applied to #[repr(u8)] enums", ""},
        // The representation is checked before emptiness.
        RejectCase{"#[repr(C)] enum Foo {}", "#[make_ule] can only be applied to #[repr(u8)] enums",
                   ""},
        RejectCase{"#[repr(u8)] enum Foo {}", "#[make_ule] cannot be applied to empty enums", ""},
        RejectCase{"#[repr(u8)] enum Foo { A(u8) = 0 }",
                   "#[make_ule] can only be applied to enums with dataless variants", "A(u8) = 0"},
        RejectCase{"#[repr(u8)] enum Foo { A = 0, B {} = 1 }",
                   "#[make_ule] can only be applied to enums with dataless variants", "B {} = 1"},
        RejectCase{"#[repr(u8)] enum Foo { A() = 0 }",
                   "#[make_ule] can only be applied to enums with dataless variants", "A() = 0"},
        // Data is looked at before the discriminant.
        RejectCase{"#[repr(u8)] enum Foo { A(u8) }",
                   "#[make_ule] can only be applied to enums with dataless variants", "A(u8)"},
        RejectCase{"#[repr(u8)] enum Foo { A = 0, Bee }",
                   "#[make_ule] must be applied to enums with explicit discriminants", "Bee"},
        RejectCase{"#[repr(u8)] enum Foo { A = 0, B = 1 + 1 }",
                   "#[make_ule] must be applied to enums with explicit integer discriminants",
                   "1 + 1"},
        RejectCase{"#[repr(u8)] enum Foo { A = -1 }",
                   "#[make_ule] must be applied to enums with explicit integer discriminants",
                   "-1"},
        RejectCase{"#[repr(u8)] enum Foo { A = (1) }",
                   "#[make_ule] must be applied to enums with explicit integer discriminants",
                   "(1)"},
        RejectCase{"#[repr(u8)] enum Foo { A = X }",
                   "#[make_ule] must be applied to enums with explicit integer discriminants", "X"},
        RejectCase{"#[repr(u8)] enum Foo { A = 0, B = 256 }",
                   "#[make_ule] only supports discriminants from 0 to 255", "B = 256"},
        // Variants are checked one by one: the first bad one wins.
        RejectCase{"#[repr(u8)] enum Foo { A = 300, B(u8) }",
                   "#[make_ule] only supports discriminants from 0 to 255", "A = 300"},
        RejectCase{"#[repr(u8)] enum Foo { A = 1, B = 3 }", kFill + "[2]", ""},
        RejectCase{"#[repr(u8)] enum Foo { A = 3, X = 7, B = 6 }", kFill + "[4, 5]", ""},
        RejectCase{"#[repr(u8)] enum Foo { E = 9, A = 2, C = 4 }", kFill + "[3, 5, 6, 7, 8]", ""},
        RejectCase{"#[repr(u8)] enum Foo { A = 250, B = 0 }", kFill + wide_gap_list(), ""}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.item); });

// Values below the smallest discriminant are never missing.
TEST(MakeUleEnum, RangeNeedNotStartAtZero) {
    auto e = expand_make_ule("#[repr(u8)] enum Foo { B = 201, A = 200 }");
    EXPECT_FALSE(e.error);
    // This also requires that there is no arm for 199 or 202, the values on either side.
    EXPECT_EQ(range_uses(e.text, "200u8", "201u8"), 2) << e.text;
}

// A variant's configuration goes onto its arms in both checks, so that the
// compiler drops them with the variant; the attribute names are read as the
// compiler reads them, raw spelling included.
TEST(MakeUleEnum, ConfiguredVariantsArmsCarryTheirConfiguration) {
    struct Case {
        const char* attr;    // on the variant `C = 2`
        const char* on_arm;  // in front of each `2u8 =>` arm, "" for nothing
    };
    // In Rust `any()` with no arguments is false and `all()` is true, so `cfg(any())` removes the
    // variant and `cfg_attr(all(), ...)` applies what it wraps. `r#cfg` names the same attribute
    // as `cfg`, while `cfgs` is a different name and must not be taken for it.
    const Case cases[] = {
        {"#[cfg(any())]", "#[cfg(any())]"},
        {"#[r#cfg(any())]", "#[r#cfg(any())]"},
        {"#[cfg_attr(all(), r#cfg(any()))]", "#[cfg_attr(all(), r#cfg(any()))]"},
        {"#[r#cfg_attr(all(), cfg(any()))]", "#[r#cfg_attr(all(), cfg(any()))]"},
        {"#[r#cfg_attr(all(), r#cfg_attr(all(), r#cfg(any())))]",
         "#[r#cfg_attr(all(), r#cfg_attr(all(), r#cfg(any())))]"},
        // Only the configuration parts of a cfg_attr go onto the arms.
        {"#[r#cfg_attr(all(), r#doc = \"c\", r#cfg(any()))]", "#[r#cfg_attr(all(), r#cfg(any()))]"},
        // What configures nothing stays off the arms.
        {"#[r#doc = \"c\"]", ""},
        {"#[cfg_attr(all(), r#doc = \"c\")]", ""},
        {"#[r#cfgs(any())]", ""},
    };
    for (const auto& c : cases) {
        // Adds the attribute to any failure message, as the cases share the same assertions.
        SCOPED_TRACE(c.attr);
        auto e = expand_make_ule(std::string("#[repr(u8)] enum Foo { A = 0, B = 1, ") + c.attr +
                                 " C = 2 }");
        ASSERT_FALSE(e.error) << e.error->message;
        // `what` as the output prints it.
        auto count = [&](const std::string& what) {
            int n = 0;
            for (auto at = e.text.find(what); at != std::string::npos;
                 at = e.text.find(what, at + 1))
                ++n;
            return n;
        };
        const bool configured = *c.on_arm != '\0';
        // Counts arms for 2 with any attribute directly in front: one in each of the two checks,
        // or none when nothing configures the variant. Together with the next count, which wants
        // the exact attribute twice, this leaves no room for an arm with a different one.
        EXPECT_EQ(count("] 2u8 =>"), configured ? 2 : 0) << e.text;
        if (configured) {
            EXPECT_EQ(count(norm(std::string(c.on_arm) + " 2u8 =>")), 2) << e.text;
        }
        // The other variants' arms stay unconfigured.
        EXPECT_EQ(count("] 0u8 =>") + count("] 1u8 =>"), 0) << e.text;
    }
}

// A variant that may be compiled out may leave a hole in the range: the
// validator then matches each byte against the arms of the variants that are
// compiled, each under its variant's configuration.
TEST(MakeUleEnum, ConfiguredVariantsAreMatchedArmByArm) {
    // B depends on a feature and C is always compiled out, so the values present are 0 and 3, plus
    // 1 when the feature is on.
    auto e = expand_make_ule(
        "#[repr(u8)] enum Foo { A = 0, #[cfg(feature = \"b\")] B = 1, "
        "#[cfg_attr(all(), cfg(any()))] C = 2, D = 3 }");
    EXPECT_FALSE(e.error);
    // A range check over 0..=3 would admit the byte 2, although no compiled variant has that
    // value.
    EXPECT_EQ(e.text.find("bytes_in_range"), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("ANY_BYTES_VALID"), std::string::npos) << e.text;
    // The empty body is part of the needle, so an arm that yields a variant does not count as a
    // match.
    for (const char* arm : {"#[cfg(feature = \"b\")] 1u8 => {}",
                            "#[cfg_attr(all(), cfg(any()))] 2u8 => {}", "0u8 => {}", "3u8 => {}"}) {
        EXPECT_NE(e.text.find(norm(arm)), std::string::npos) << arm << "\n" << e.text;
    }
}

// Only an enum of all 256 values accepts every byte.
TEST(MakeUleEnum, EveryByteValidOnlyForTheFullRange) {
    // Builds "V0 = 0, V1 = 1, ..., V255 = 255", one variant for each value of a byte.
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all += (value ? ", V" : "V") + std::to_string(value) + " = " + std::to_string(value);
    }
    // The second case starts at 0 but ends early, and the third starts late, so neither end of the
    // range alone decides the constant.
    const std::pair<std::string, const char*> cases[] = {
        {"{ " + all + " }", "true"},
        {"{ A = 0, B = 1 }", "false"},
        {"{ A = 1, B = 2 }", "false"},
    };
    for (const auto& [body, every] : cases) {
        // The first body lists 256 variants, so only its beginning goes into the trace.
        SCOPED_TRACE(body.substr(0, 40));
        auto e = expand_make_ule("#[repr(u8)] enum Foo " + body);
        EXPECT_FALSE(e.error);
        // The constant must be written out for "false" too, not merely left out.
        EXPECT_NE(
            e.text.find(norm(std::string("const ANY_BYTES_VALID: ::core::primitive::bool = ") +
                             every + ";")),
            std::string::npos);
    }
}

// Skipping Ord drops the companion's ordering derive; Hash asks for nothing
// more, the companion's bytes being the enum's.
TEST(MakeUleEnum, SkipOrdAndHash) {
    for (bool skip : {false, true}) {
        const std::string item = std::string(skip ? "#[kestrow::skip_derive(Ord)] " : "") +
                                 "#[repr(u8)] #[kestrow::derive(Hash)] pub enum Foo { A = 0 }";
        auto e = expand_make_ule(item);
        EXPECT_FALSE(e.error) << item;
        auto heads = item_heads(e.output);
        ASSERT_FALSE(heads.empty());
        // The same heads are expected with and without the skip, since the ordering is derived by
        // an attribute, not written as an impl, and Hash adds no item.
        EXPECT_EQ(std::vector<std::string>(heads.begin() + 1, heads.end()),
                  accepted_heads("Foo", "pub"));
        // Item 0 is the enum and item 1 the companion. split_items is used because it keeps the
        // attributes, where the derives are; item_heads would drop them.
        const std::string companion = norm(test::split_items(e.output)[1]);
        // "Ord" also occurs in "PartialOrd", so with the skip both must be gone.
        EXPECT_EQ(companion.find("Ord") != std::string::npos, !skip) << companion;
    }
}

// The enum is called Bar here to separate the two names: the struct is named by the macro's
// argument, while the wrapped type and the doc text follow the enum.
TEST(MakeUleEnum, CompanionHasEnumVisibilityOnly) {
    auto e =
        expand_make_ule("/// Doc.\n#[derive(Debug)] #[repr(u8)] pub(crate) enum Bar { A = 0 }");
    EXPECT_FALSE(e.error);
    auto heads = item_heads(e.output);
    ASSERT_GE(heads.size(), 2u);
    EXPECT_EQ(heads[1], norm("pub(crate) struct FooULE(::kestrow::ule::Discriminant<Bar>)"));
    // The companion's attributes are its own four: nothing of the enum's.
    const std::string companion = norm(
        "#[repr(transparent)]"
        "#[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]"
        "#[derive(::core::cmp::Ord, ::core::cmp::PartialOrd)]"
        "#[doc = \"[`ULE`](kestrow::ule::ULE) type for [`Bar`]\"]"
        "pub(crate) struct FooULE(::kestrow::ule::Discriminant<Bar>);");
    // Starting the needle at the enum's body ties the companion to the position right after it, so
    // an additional attribute in between would break the match.
    EXPECT_NE(e.text.find(norm("{ A = 0 }") + " " + companion), std::string::npos) << e.text;
}

TEST(MakeUleEnum, GetExprInt) {
    struct Case {
        const char* expr;
        std::optional<std::uint64_t> value;
    };
    // Underscores and integer suffixes are dropped: "0x1F_u8" is 1 * 16 + 15 = 31. Values up to
    // 2^64 - 1 are returned and 2^64 gives nothing instead of wrapping; the limit of 255 is not
    // applied here. "2f32" has only digits before its suffix, but the suffix makes it a float.
    const Case cases[] = {
        {"0", 0},
        {"16", 16},
        {"16u8", 16},
        {"3i32", 3},
        {"0x10", 16},
        {"0xfF", 255},
        {"0x1F_u8", 31},
        {"0o17", 15},
        {"0b1010", 10},
        {"0b1010usize", 10},
        {"1_000_", 1000},
        {"18446744073709551615", UINT64_MAX},
        {"0xFFFF_FFFF_FFFF_FFFF", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"0x1_0000_0000_0000_0000", std::nullopt},
        {"-1", std::nullopt},
        {"(5)", std::nullopt},
        {"1 + 1", std::nullopt},
        {"X", std::nullopt},
        {"a::B", std::nullopt},
        {"5 as u8", std::nullopt},
        {"'a'", std::nullopt},
        {"b'a'", std::nullopt},
        {"\"5\"", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"2f32", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_expr_int(lex_fixed(c.expr)), c.value) << c.expr;
    }
    // An `expr` fragment of a declarative macro arrives in invisible delimiters.
    const TokenTree fragment = TokenTree::group(Delimiter::None, lex_fixed("0x2A"));
    // 0x2A is 2 * 16 + 10 = 42, the same as without the group.
    EXPECT_EQ(get_expr_int({fragment}), 42u);
    // Looking inside the group does not loosen the rule: what it holds must still be a single
    // integer literal.
    EXPECT_EQ(get_expr_int({TokenTree::group(Delimiter::None, lex_fixed("1 + 1"))}), std::nullopt);
    // Literal texts the lexer would refuse still read as absent.
    for (const char* text : {"0x", "0b102", "0o8", "0x_"}) {
        // The tokens are built directly to bypass the lexer. "0x" and "0x_" have no digits, and
        // "0b102" and "0o8" have a digit their base does not allow.
        EXPECT_EQ(get_expr_int({TokenTree::literal(text)}), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace kestrow::make_ule
