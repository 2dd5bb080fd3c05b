#include <gtest/gtest.h>

#include <string>

#include "syntax/parser.h"
#include "tests/make_ule_fixture.h"
#include "ule/derive.h"

namespace kestrow::make_ule {
namespace {

using test::expand_make_ule;
using test::item_heads;
using test::norm;

// The ULE derive's output for a companion, as the struct generator must
// splice it.
std::string ule_impl_of(const std::string& companion) {
    auto item = parse_item(lex_fixed(companion));
    if (!item) {
        ADD_FAILURE() << "companion does not parse: " << item.error().message;
        return "";
    }
    return to_string(ule::derive_impl(*item));
}

const std::string kOrd =
    "impl core::cmp::PartialOrd for FooULE {"
    "  fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> { Some(self.cmp(other)) }"
    "}"
    "impl core::cmp::Ord for FooULE {"
    "  fn cmp(&self, other: &Self) -> core::cmp::Ordering {"
    "    let this = <Foo as kestrow::ule::AsULE>::from_unaligned(*self);"
    "    let other = <Foo as kestrow::ule::AsULE>::from_unaligned(*other);"
    "    <Foo as core::cmp::Ord>::cmp(&this, &other)"
    "  }"
    "}";

const std::string kHash =
    "impl core::hash::Hash for FooULE {"
    "  fn hash<H>(&self, state: &mut H) where H: core::hash::Hasher {"
    "    state.write(<FooULE as kestrow::ule::ULE>::slice_as_bytes(&[*self]));"
    "  }"
    "}";

const std::string kMap =
    "impl<'a> kestrow::maps::KestMapKV<'a> for Foo {"
    "  type Container = kestrow::KestRow<'a, Foo>;"
    "  type Slice = kestrow::KestSlice<Foo>;"
    "  type GetType = FooULE;"
    "  type OwnedType = Foo;"
    "}";

const std::string kDoc = "#[doc = \"[`ULE`](kestrow::ule::ULE) type for [`Foo`]\"]";

TEST(MakeUleStruct, NamedFieldsInOrder) {
    const std::string item = "pub struct Foo { a: u32, b: char }";
    const std::string companion =
        "#[repr(C, packed)] #[derive(Copy, Clone, PartialEq, Eq)] " + kDoc +
        " #[allow(missing_docs)]"
        " pub struct FooULE { a : <u32 as kestrow::ule::AsULE>::ULE, b : <char as "
        "kestrow::ule::AsULE>::ULE }";
    const std::string as_ule =
        "impl kestrow::ule::AsULE for Foo {"
        "  type ULE = FooULE;"
        "  fn to_unaligned(self) -> Self::ULE {"
        "    FooULE { a : <u32 as kestrow::ule::AsULE>::to_unaligned(self.a),"
        "             b : <char as kestrow::ule::AsULE>::to_unaligned(self.b) }"
        "  }"
        "  fn from_unaligned(unaligned: Self::ULE) -> Self {"
        "    Self { a : <u32 as kestrow::ule::AsULE>::from_unaligned(unaligned.a),"
        "           b : <char as kestrow::ule::AsULE>::from_unaligned(unaligned.b) }"
        "  }"
        "}";
    auto e = expand_make_ule(item);
    EXPECT_FALSE(e.error) << e.error->message;
    EXPECT_EQ(e.text, norm(item + as_ule + companion + ule_impl_of(companion) + kOrd + kMap));
}

TEST(MakeUleStruct, TupleFieldsUsePositions) {
    const std::string item = "struct Foo(u32, pub char);";
    const std::string companion =
        "#[repr(C, packed)] #[derive(Copy, Clone, PartialEq, Eq)] " + kDoc +
        " #[allow(missing_docs)]"
        " struct FooULE(<u32 as kestrow::ule::AsULE>::ULE, pub <char as kestrow::ule::AsULE>::ULE);";
    const std::string as_ule =
        "impl kestrow::ule::AsULE for Foo {"
        "  type ULE = FooULE;"
        "  fn to_unaligned(self) -> Self::ULE {"
        "    FooULE ( <u32 as kestrow::ule::AsULE>::to_unaligned(self.0),"
        "             <char as kestrow::ule::AsULE>::to_unaligned(self.1) )"
        "  }"
        "  fn from_unaligned(unaligned: Self::ULE) -> Self {"
        "    Self ( <u32 as kestrow::ule::AsULE>::from_unaligned(unaligned.0),"
        "           <char as kestrow::ule::AsULE>::from_unaligned(unaligned.1) )"
        "  }"
        "}";
    auto e = expand_make_ule(item);
    EXPECT_FALSE(e.error) << e.error->message;
    EXPECT_EQ(e.text, norm(item + as_ule + companion + ule_impl_of(companion) + kOrd + kMap));
}

// The companion as the output holds it: the item after the AsULE impl.
std::string companion_of(const test::Expansion& e) {
    auto items = test::split_items(e.output);
    return items.size() < 3 ? "<missing>" : to_string(items[2]);
}

TEST(MakeUleStruct, CompanionShape) {
    struct Case {
        const char* item;
        const char* companion;  // after the derive and doc attributes
    };
    const Case cases[] = {
        {"struct Foo { a: u8 }",
         "#[repr(transparent)] @ struct FooULE { a : <u8 as kestrow::ule::AsULE>::ULE }"},
        {"struct Foo(u8);",
         "#[repr(transparent)] @ struct FooULE(<u8 as kestrow::ule::AsULE>::ULE);"},
        {"pub(crate) struct Foo { pub a: u8, b: u16 }",
         "#[repr(C, packed)] @ pub(crate) struct FooULE { pub a : <u8 as kestrow::ule::AsULE>::ULE, "
         "b : <u16 as kestrow::ule::AsULE>::ULE }"},
        {"struct Foo { a: Option<u8>, b: [u8; 3], c: <X as Y>::Z }",
         "#[repr(C, packed)] @ struct FooULE { a : <Option<u8> as kestrow::ule::AsULE>::ULE, "
         "b : <[u8; 3] as kestrow::ule::AsULE>::ULE, c : < <X as Y>::Z as kestrow::ule::AsULE>::ULE }"},
        // Field attributes, documentation included, stay on the user's struct only.
        {"struct Foo { /// The a.\n#[serde(rename = \"x\")] a: u8, b: u8 }",
         "#[repr(C, packed)] @ struct FooULE { a : <u8 as kestrow::ule::AsULE>::ULE, "
         "b : <u8 as kestrow::ule::AsULE>::ULE }"},
    };
    // ... where the user's struct keeps them.
    auto documented = expand_make_ule("struct Foo { /// The a.\n#[serde(rename = \"x\")] a: u8, b: u8 }");
    EXPECT_EQ(to_string(test::split_items(documented.output).front()),
              norm("struct Foo { #[doc = \" The a.\"] #[serde(rename = \"x\")] a : u8, b : u8 }"));
    for (const auto& c : cases) {
        auto e = expand_make_ule(c.item);
        EXPECT_FALSE(e.error) << c.item;
        std::string expected = c.companion;
        expected.replace(expected.find('@'), 1,
                         "#[derive(Copy, Clone, PartialEq, Eq)] " + kDoc + " #[allow(missing_docs)]");
        EXPECT_EQ(companion_of(e), norm(expected)) << c.item;
        EXPECT_EQ(item_heads(e.output).front(), item_heads(lex_fixed(c.item)).front());
    }
}

TEST(MakeUleStruct, OrdAndHashFlags) {
    struct Case {
        const char* attrs;
        std::string tail;  // what follows the companion's ULE impl
    };
    const Case cases[] = {
        {"", kOrd + kMap},
        {"#[kestrow::derive(Hash)]", kOrd + kHash + kMap},
        {"#[kestrow::skip_derive(Ord)] #[kestrow::derive(Hash)]", kHash + kMap},
        {"#[kestrow::skip_derive(Ord, KestMapKV)]", ""},
    };
    for (const auto& c : cases) {
        const std::string item = std::string(c.attrs) + " struct Foo { a: u16 }";
        auto e = expand_make_ule(item);
        EXPECT_FALSE(e.error) << item;
        const std::string companion =
            "#[repr(transparent)] #[derive(Copy, Clone, PartialEq, Eq)] " + kDoc +
            " #[allow(missing_docs)] struct FooULE { a : <u16 as kestrow::ule::AsULE>::ULE }";
        const std::string expected_end = norm(companion + ule_impl_of(companion) + c.tail);
        ASSERT_GE(e.text.size(), expected_end.size()) << item;
        EXPECT_EQ(e.text.substr(e.text.size() - expected_end.size()), expected_end) << item;
    }
}

TEST(MakeUleStruct, RejectsFieldlessStructButKeepsIt) {
    for (const char* item : {"struct Foo;", "pub struct Foo {}", "struct Foo();"}) {
        auto e = expand_make_ule(item);
        ASSERT_TRUE(e.error) << item;
        EXPECT_EQ(e.error->message, "#[make_ule] must be applied to a non-empty struct");
        EXPECT_EQ(e.error->range, test::range_of(item, item));
        auto heads = item_heads(e.output);
        ASSERT_EQ(heads.size(), 3u) << e.text;
        EXPECT_EQ(e.text.rfind(norm(item), 0), 0u);
        EXPECT_EQ(heads[1], norm("::core::compile_error!"));
        EXPECT_EQ(heads[2], norm("impl<'a> kestrow::maps::KestMapKV<'a> for Foo"));
    }
}

// The companion wraps every field type one level deeper, so a type the parser
// accepted can fail to parse there: a compile error, never an exception.
TEST(MakeUleStruct, TypesAtTheNestingBoundGiveACompileError) {
    int reported = 0;
    for (int depth = kMaxNesting - 8; depth <= kMaxNesting + 1; ++depth) {
        std::string ty = "u8";
        for (int i = 0; i < depth; ++i) ty = "Option<" + ty + ">";
        const std::string item = "struct Foo { a: " + ty + " }";
        auto source = test::lex_source(item);
        if (!parse_item(source.tokens)) continue;
        test::Expansion e;
        ASSERT_NO_THROW(e = expand_make_ule(item)) << "depth " << depth;
        if (!e.error) continue;
        ++reported;
        // The struct stays, the companion does not appear.
        auto heads = item_heads(e.output);
        ASSERT_EQ(heads.size(), 3u) << "depth " << depth;
        EXPECT_EQ(heads[0], norm("struct Foo"));
        EXPECT_EQ(heads[1], norm("::core::compile_error!"));
    }
    EXPECT_GT(reported, 0) << "no depth reached the bound inside the companion";
}

}  // namespace
}  // namespace kestrow::make_ule
