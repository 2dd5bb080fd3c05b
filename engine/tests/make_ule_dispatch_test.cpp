/*
 * Expands items given as text with make_ule and checks either the error or the list of top-level
 * items that come out, in order. Expected text goes through norm, so that it can be written freely
 * here and still match printed tokens. The cases follow the stages of an expansion: generics are
 * checked first, then helper attributes, then whether the item is a union, and after that the
 * struct or enum generator runs. A failure in the early stages drops the item, while a failure in
 * the generator keeps it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/make_ule_fixture.h"

namespace kestrow::make_ule {
namespace {

using test::expand_make_ule;
using test::item_heads;
using test::norm;

using Heads = std::vector<std::string>;

// The result is compared as a whole vector, so a missing, extra or reordered item fails the test.
Heads heads_of(std::initializer_list<const char*> texts) {
    Heads out;
    for (const char* t : texts) out.push_back(norm(t));
    return out;
}

// Checks that fail before any generator runs: the output is the error alone,
// so the item is gone from the compilation.
struct UpFrontCase {
    // Serves both as the input and as the text in which the expected range is located, so at has
    // to be copied from it exactly.
    const char* item;
    const char* message;
    const char* at;  // nullptr: the whole item
};

// Adds nothing of its own; it ties the TEST_P body to the table of cases below.
class UpFrontRejection : public testing::TestWithParam<UpFrontCase> {};

TEST_P(UpFrontRejection, OutputIsTheErrorAlone) {
    const auto& c = GetParam();
    auto e = expand_make_ule(c.item);
    // Stops here if there is no error, since the next lines dereference it.
    ASSERT_TRUE(e.error) << e.text;
    EXPECT_EQ(e.error->message, c.message);
    EXPECT_EQ(e.error->range, test::range_of(c.item, c.at ? c.at : c.item));
    // One head means that the struct, enum or union itself was not emitted again.
    EXPECT_EQ(item_heads(e.output), heads_of({"::core::compile_error!"})) << e.text;
}

// Shared by the generics cases. The range they expect is the whole parameter list with its angle
// brackets, whether it holds types, lifetimes or constants.
constexpr const char* kGenerics = "#[make_ule] must be applied to a struct without any generics";

// Cases with two faults pin down which check runs first. Messages quote an attribute as printed
// tokens, so a path gains spaces around its colons, while at keeps the source spelling. The serde
// message names both traits even when one was requested, and its range is the full item with its
// attributes.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpFrontRejection,
    testing::Values(
        UpFrontCase{"struct Foo<T> { a: T }", kGenerics, "<T>"},
        UpFrontCase{"struct Foo<'a> { a: &'a u8 }", kGenerics, "<'a>"},
        UpFrontCase{"struct Foo<const N: ::core::primitive::usize> { a: [u8; N] }", kGenerics,
                    "<const N: ::core::primitive::usize>"},
        UpFrontCase{"#[repr(u8)] enum Foo<T> { A = 0 }", kGenerics, "<T>"},
        // Generics win over bad helper attributes and over the union check.
        UpFrontCase{"#[kestrow::nope] union Foo<'a, T: Copy> { a: &'a T }", kGenerics,
                    "<'a, T: Copy>"},
        UpFrontCase{"union Foo { a: u8, b: i8 }", "#[make_ule] must be applied to a struct",
                    nullptr},
        // Helper attributes win over the union check; the union span excludes them.
        UpFrontCase{"#[kestrow::derive(Nope)] union Foo { a: u8 }",
                    "Found unknown derive attribute for #[make_ule]: #[kestrow::derive(Nope)]",
                    "Nope"},
        UpFrontCase{
            "#[kestrow::skip_derive(ToOwned)] struct Foo { a: u8 }",
            "Found unknown derive attribute for #[make_ule]: #[kestrow::skip_derive(ToOwned)]",
            "ToOwned"},
        UpFrontCase{"#[kestrow::format(kestrow::vecs::Index32)] struct Foo { a: u8 }",
                    "Found unknown derive attribute for #[make_ule]: "
                    "#[kestrow::format(kestrow :: vecs :: Index32)]",
                    "kestrow::vecs::Index32"},
        // One identifier, the usual spelling, is no more a format make_ule reads.
        UpFrontCase{"#[kestrow::format(Index32)] struct Foo { a: u8 }",
                    "Found unknown derive attribute for #[make_ule]: #[kestrow::format(Index32)]",
                    "Index32"},
        UpFrontCase{"#[kestrow::derive(Serialize)]\nstruct Foo { a: u8 }",
                    "#[make_ule] does not support #[kestrow::derive(Serialize, Deserialize)]",
                    nullptr},
        // An empty parameter list is no generics.
        UpFrontCase{"#[kestrow::derive(Deserialize)] struct Foo<> where u8: Copy { a: u8 }",
                    "#[make_ule] does not support #[kestrow::derive(Serialize, Deserialize)]",
                    nullptr}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.item); });

// The union in the table has no attributes, so it cannot tell the two possible ranges apart. Here
// the helper comes first and the range must begin at pub.
TEST(MakeUleDispatch, UnionSpanIsTheItemWithoutHelpers) {
    const char* item = "#[kestrow::derive(Debug)] pub union Foo { a: u8 }";
    auto e = expand_make_ule(item);
    ASSERT_TRUE(e.error);
    EXPECT_EQ(e.error->message, "#[make_ule] must be applied to a struct");
    EXPECT_EQ(e.error->range, test::range_of(item, "pub union Foo { a: u8 }"));
}

TEST(MakeUleDispatch, StructOrderWithDebug) {
    auto e = expand_make_ule("#[kestrow::derive(Debug)] struct Foo { a: u8, b: u16 }");
    EXPECT_FALSE(e.error);
    // The companion comes after the AsULE impl that uses it, then its own impls, with ordering
    // before Debug. The map impl is last and is for Foo, not for FooULE.
    EXPECT_EQ(
        item_heads(e.output),
        heads_of({"struct Foo", "impl ::kestrow::ule::AsULE for Foo", "struct FooULE",
                  "impl ::core::marker::Copy for FooULE", "impl ::core::clone::Clone for FooULE",
                  "impl ::core::cmp::PartialEq for FooULE", "impl ::core::cmp::Eq for FooULE",
                  "unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for FooULE",
                  "impl ::core::cmp::PartialOrd for FooULE", "impl ::core::cmp::Ord for FooULE",
                  "impl ::core::fmt::Debug for FooULE",
                  "impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo"}));
    // The companion prints by converting itself back to Foo and calling Foo's own Debug, so both
    // show the same text. Passing *self by value relies on the Copy impl emitted earlier.
    const std::string debug = norm(
        "impl ::core::fmt::Debug for FooULE {"
        "  fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {"
        "    let this = <Foo as ::kestrow::ule::AsULE>::from_unaligned(*self);"
        "    <Foo as ::core::fmt::Debug>::fmt(&this, f)"
        "  }"
        "}");
    // Heads leave out bodies, so the impl is searched for in the full text.
    EXPECT_NE(e.text.find(debug), std::string::npos) << e.text;
}

TEST(MakeUleDispatch, EnumOrderWithDebugAndHash) {
    auto e = expand_make_ule("#[kestrow::derive(Debug, Hash)] #[repr(u8)] enum Foo { A = 0 }");
    EXPECT_FALSE(e.error);
    // Unlike a struct, an enum gets a companion that wraps Discriminant, and the list has no
    // separate impls for copying or comparing it. Hash was requested but adds no item to the list
    // either; heads leave out attributes, so a derive on the companion would not show.
    EXPECT_EQ(item_heads(e.output),
              heads_of({"enum Foo", "struct FooULE(::kestrow::ule::Discriminant<Foo>)",
                        "unsafe impl ::kestrow::ule::ULE for FooULE",
                        "impl ::kestrow::ule::AsULE for Foo", "impl Foo",
                        "impl ::core::fmt::Debug for FooULE",
                        "impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo"}));
}

TEST(MakeUleDispatch, SkipsMapAndOrdering) {
    // Skipping Ord removes PartialOrd as well. The struct names both traits in one attribute and
    // the enum uses two attributes, which must have the same effect.
    auto s = expand_make_ule("#[kestrow::skip_derive(KestMapKV, Ord)] struct Foo { a: u8 }");
    EXPECT_EQ(
        item_heads(s.output),
        heads_of({"struct Foo", "impl ::kestrow::ule::AsULE for Foo", "struct FooULE",
                  "impl ::core::marker::Copy for FooULE", "impl ::core::clone::Clone for FooULE",
                  "impl ::core::cmp::PartialEq for FooULE", "impl ::core::cmp::Eq for FooULE",
                  "unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for FooULE"}));
    auto e = expand_make_ule(
        "#[kestrow::skip_derive(KestMapKV)] #[kestrow::skip_derive(Ord)] #[repr(u8)] enum Foo { A = 0 }");
    EXPECT_EQ(item_heads(e.output),
              heads_of({"enum Foo", "struct FooULE(::kestrow::ule::Discriminant<Foo>)",
                        "unsafe impl ::kestrow::ule::ULE for FooULE",
                        "impl ::kestrow::ule::AsULE for Foo", "impl Foo"}));
    // The whole text is searched because heads hide attributes: neither a derive list nor the
    // skip_derive helper itself may remain in the output.
    EXPECT_EQ(e.text.find("Ord"), std::string::npos) << e.text;
}

TEST(MakeUleDispatch, ReemitsItemWithOtherAttributesInOrder) {
    // Helper attributes are placed between ordinary ones to show that they are removed while the
    // others keep their order. The doc comment comes back as a doc attribute with its leading
    // space.
    auto e = expand_make_ule(
        "/// Docs.\n#[kestrow::derive(Debug)]\n#[derive(Debug, Clone, Copy)]\n"
        "#[kestrow::skip_derive(Ord)]\n#[repr(u8)]\n#[allow(dead_code)]\npub enum Foo { A = 1, B = 2 }");
    EXPECT_FALSE(e.error);
    auto items = test::split_items(e.output);
    // Guards the access to the first item below.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(to_std(to_string(items[0])),
              norm("#[doc = \" Docs.\"] #[derive(Debug, Clone, Copy)] #[repr(u8)] "
                   "#[allow(dead_code)] pub enum Foo { A = 1, B = 2 }"));
}

// An error of the enum or struct generator keeps the item and the trailing
// impls, which then name a companion that was never defined.
// The impls after the generator's would only repeat its error, at the
// attribute, for want of a companion.
TEST(MakeUleDispatch, GeneratorErrorKeepsItemAlone) {
    // B has no discriminant, so the enum generator fails. The output is the item followed by the
    // error, with no Debug or map impl although Debug was requested. Since Foo is still defined,
    // code that uses it does not fail as well.
    auto e = expand_make_ule("#[kestrow::derive(Debug)] #[repr(u8)] enum Foo { A = 0, B }");
    ASSERT_TRUE(e.error);
    EXPECT_EQ(e.error->message, "#[make_ule] must be applied to enums with explicit discriminants");
    EXPECT_EQ(item_heads(e.output), heads_of({"enum Foo", "::core::compile_error!"}));
    // Even on failure the helper attribute is removed and repr is kept.
    EXPECT_EQ(to_std(to_string(test::split_items(e.output)[0])),
              norm("#[repr(u8)] enum Foo { A = 0, B }"));
}

TEST(MakeUleDispatch, NoDebugUnlessAsked) {
    // Includes a tuple struct that asks for Hash, to show that another derive does not bring Debug
    // along.
    for (const char* item : {"struct Foo { a: u8 }", "#[repr(u8)] enum Foo { A = 0 }",
                             "#[kestrow::derive(Hash)] struct Foo(u8);"}) {
        auto e = expand_make_ule(item);
        EXPECT_FALSE(e.error) << item;
        // Searching the full text also covers attributes and bodies, which a list of heads would
        // miss.
        EXPECT_EQ(e.text.find("Debug"), std::string::npos) << item;
    }
}

}  // namespace
}  // namespace kestrow::make_ule
