// #[make_ule] on structs: the whole output against golden files under
// data/make_ule (KESTROW_BLESS=1 rewrites them), and what must hold whatever
// the templates say: the user's struct first and untouched, one companion
// field per field with the right repr, exactly the impls the flags ask for,
// errors that keep the struct.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "syntax/parser.h"
#include "tests/make_ule_fixture.h"

namespace kestrow::make_ule {
namespace {

using test::expand_make_ule;
using test::item_heads;
using test::norm;

struct GoldenCase {
    const char* name;  // data/make_ule/<name>.rs
    const char* item;
};

class MakeUleStructGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(MakeUleStructGolden, MatchesItsFile) {
    auto e = expand_make_ule(GetParam().item);
    EXPECT_FALSE(e.error) << e.error->message;
    test::expect_golden(test::golden_expansion("#[make_ule(FooULE)]", GetParam().item, e.output),
                        std::string("make_ule/") + GetParam().name + ".rs");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MakeUleStructGolden,
    testing::Values(
        GoldenCase{"named_fields", "pub struct Foo { a: u32, b: char }"},
        GoldenCase{"tuple_fields", "struct Foo(u32, pub char);"},
        GoldenCase{"one_named_field", "struct Foo { a: u8 }"},
        GoldenCase{"one_tuple_field", "struct Foo(u8);"},
        GoldenCase{"restricted_visibility", "pub(crate) struct Foo { pub a: u8, b: u16 }"},
        GoldenCase{"compound_field_types",
                   "struct Foo { a: Option<u8>, b: [u8; 3], c: <X as Y>::Z }"},
        GoldenCase{
            "field_attributes",
            "struct Foo {\n    /// The a.\n    #[serde(rename = \"x\")]\n    a: u8,\n    b: u8,\n}"},
        GoldenCase{
            "hash_without_ord",
            "#[kestrow::skip_derive(Ord)] #[kestrow::derive(Hash, Debug)] struct Foo { a: u16 }"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The companion as the output holds it: the first struct after the user's.
Item companion_of(const test::Expansion& e) {
    auto items = test::split_items(e.output);
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (auto item = parse_item(items[i])) return std::move(item).value();
    }
    ADD_FAILURE() << "no companion in " << e.text;
    return Item{};
}

TEST(MakeUleStruct, CompanionMirrorsTheFields) {
    struct Case {
        const char* item;
        const char* repr;                 // the companion's repr attribute
        std::vector<std::string> fields;  // names (empty for tuple fields) and visibility
    };
    const Case cases[] = {
        {"struct Foo { a: u8 }", "#[repr(transparent)]", {"a"}},
        {"struct Foo(u8);", "#[repr(transparent)]", {""}},
        {"pub(crate) struct Foo { pub a: u8, b: u16 }", "#[repr(C, packed)]", {"pub a", "b"}},
        {"struct Foo(u32, pub char);", "#[repr(C, packed)]", {"", "pub"}},
        {"struct Foo { c: u8, a: u8, b: [u8; 2] }", "#[repr(C, packed)]", {"c", "a", "b"}},
    };
    for (const auto& c : cases) {
        auto e = expand_make_ule(c.item);
        EXPECT_FALSE(e.error) << c.item;
        // The user's struct comes first, as written.
        EXPECT_EQ(item_heads(e.output).front(), item_heads(lex_fixed(c.item)).front()) << c.item;
        Item companion = companion_of(e);
        EXPECT_EQ(companion.ident.text, "FooULE");
        EXPECT_EQ(norm(companion.vis.tokens), norm(parse_item(lex_fixed(c.item))->vis.tokens));
        ASSERT_FALSE(companion.attrs.empty()) << c.item;
        EXPECT_EQ(norm(companion.attrs.front().tokens), norm(c.repr)) << c.item;
        ASSERT_EQ(companion.fields.list.size(), c.fields.size()) << c.item;
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            const Field& field = companion.fields.list[i];
            std::string written = norm(field.vis.tokens);
            if (field.ident) written += (written.empty() ? "" : " ") + to_std(field.ident->text);
            EXPECT_EQ(written, c.fields[i]) << c.item << ", field " << i;
            // Each field is stored as its type's own ULE form.
            EXPECT_NE(norm(field.ty.tokens).find(":: ULE"), std::string::npos) << c.item;
        }
    }
}

// The docs describe the companion's field too; every other attribute
// belongs to the user's field alone.
TEST(MakeUleStruct, FieldDocsGoToTheCompanionOtherAttributesStay) {
    auto e = expand_make_ule(
        "struct Foo { /// The a.\n/// More.\n#[serde(rename = \"x\")] #[doc(hidden)] a: u8, b: u8 }");
    EXPECT_EQ(norm(test::split_items(e.output).front()),
              norm("struct Foo { #[doc = \" The a.\"] #[doc = \" More.\"] #[serde(rename = \"x\")] "
                   "#[doc(hidden)] a : u8, b : u8 }"));
    Item companion = companion_of(e);
    ASSERT_EQ(companion.fields.list.size(), 2u);
    std::string a_attrs;
    for (const Attribute& attr : companion.fields.list[0].attrs) a_attrs += norm(attr.tokens);
    EXPECT_EQ(a_attrs, norm("#[doc = \" The a.\"]") + norm("#[doc = \" More.\"]"));
    EXPECT_TRUE(companion.fields.list[1].attrs.empty());
}

TEST(MakeUleStruct, FlagsChooseTheImpls) {
    const std::string as_ule = norm("impl ::kestrow::ule::AsULE for Foo");
    const std::string partial_ord = norm("impl ::core::cmp::PartialOrd for FooULE");
    const std::string ord = norm("impl ::core::cmp::Ord for FooULE");
    const std::string hash = norm("impl ::core::hash::Hash for FooULE");
    const std::string debug = norm("impl ::core::fmt::Debug for FooULE");
    const std::string map = norm("impl<'a> ::kestrow::maps::KestMapKV<'a> for Foo");
    // The companion's own value impls come first, whatever the flags.
    const std::vector<std::string> value = {
        norm("impl ::core::marker::Copy for FooULE"), norm("impl ::core::clone::Clone for FooULE"),
        norm("impl ::core::cmp::PartialEq for FooULE"), norm("impl ::core::cmp::Eq for FooULE"),
        norm("unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for FooULE")};
    struct Case {
        const char* attrs;
        std::vector<std::string> impls;  // every impl after the struct and its companion, in order
    };
    const Case cases[] = {
        {"", {partial_ord, ord, map}},
        {"#[kestrow::derive(Hash)]", {partial_ord, ord, hash, map}},
        {"#[kestrow::derive(Debug, Hash)]", {partial_ord, ord, hash, debug, map}},
        {"#[kestrow::skip_derive(Ord)] #[kestrow::derive(Hash)]", {hash, map}},
        {"#[kestrow::skip_derive(Ord, KestMapKV)]", {}},
    };
    for (const auto& c : cases) {
        const std::string item = std::string(c.attrs) + " struct Foo { a: u16 }";
        auto e = expand_make_ule(item);
        EXPECT_FALSE(e.error) << item;
        auto heads = item_heads(e.output);
        ASSERT_GE(heads.size(), 2u) << e.text;
        EXPECT_EQ(heads[0], norm("struct Foo"));
        std::vector<std::string> impls;
        for (std::size_t i = 1; i < heads.size(); ++i) {
            if (heads[i] != norm("struct FooULE")) impls.push_back(heads[i]);
        }
        std::vector<std::string> expected = {as_ule};
        expected.insert(expected.end(), value.begin(), value.end());
        expected.insert(expected.end(), c.impls.begin(), c.impls.end());
        EXPECT_EQ(impls, expected) << item;
    }
}

TEST(MakeUleStruct, RejectsFieldlessStructButKeepsIt) {
    for (const char* item : {"struct Foo;", "pub struct Foo {}", "struct Foo();"}) {
        auto e = expand_make_ule(item);
        ASSERT_TRUE(e.error) << item;
        EXPECT_EQ(e.error->message, "#[make_ule] must be applied to a non-empty struct");
        EXPECT_EQ(e.error->range, test::range_of(item, item));
        auto heads = item_heads(e.output);
        ASSERT_EQ(heads.size(), 2u) << e.text;
        EXPECT_EQ(e.text.rfind(norm(item), 0), 0u);
        EXPECT_EQ(heads[1], norm("::core::compile_error!"));
    }
}

// A field whose data is kept elsewhere cannot sit in a fixed-size companion:
// one error at the first such field's type, and the struct alone around it,
// since every impl naming the companion would repeat it.
struct VariableSizeCase {
    const char* item;
    const char* at;  // the type underlined
};

class RejectsVariableSizeField : public testing::TestWithParam<VariableSizeCase> {};

TEST_P(RejectsVariableSizeField, AtTheFieldWithTheStructAlone) {
    const auto& c = GetParam();
    const std::string text = std::string("#[kestrow::derive(Debug)] ") + c.item;
    auto e = expand_make_ule(text);
    ASSERT_TRUE(e.error) << c.item;
    EXPECT_EQ(e.error->message, "variable size: use #[kestrow::make_varule(..)]");
    EXPECT_EQ(e.error->range, test::range_of(text, c.at));
    EXPECT_EQ(item_heads(e.output).size(), 2u) << e.text;
    EXPECT_EQ(e.text.rfind(norm(c.item), 0), 0u) << e.text;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RejectsVariableSizeField,
    testing::Values(
        VariableSizeCase{"struct Foo { a: u32, name: String }", "String"},
        VariableSizeCase{"struct Foo(u8, Vec<u32>);", "Vec<u32>"},
        VariableSizeCase{"struct Foo { b: Box<str> }", "Box<str>"},
        VariableSizeCase{"struct Foo { c: Cow<'static, str> }", "Cow<'static, str>"},
        VariableSizeCase{"struct Foo { r: &'static u8 }", "&'static u8"},
        VariableSizeCase{"struct Foo { s: std::string::String }", "std::string::String"},
        VariableSizeCase{"struct Foo { v: ::alloc::vec::Vec<u8> }", "::alloc::vec::Vec<u8>"},
        // Raw identifiers name the same types.
        VariableSizeCase{"struct Foo { s: r#std::r#string::r#String }",
                         "r#std::r#string::r#String"},
        // The first of several, in a parenthesised type.
        VariableSizeCase{"struct Foo { a: (&'static str), b: String }", "(&'static str)"}));

// Names the check cannot judge are left to the compiler: other crates' types
// of the same names, and the names without the arguments the std types take.
TEST(MakeUleStruct, AcceptsLookalikesOfVariableSizeTypes) {
    for (const char* item :
         {"struct Foo { a: other::String, b: my::Vec<u8>, c: crate::Box<u8> }",
          "struct Foo { a: Vec, b: String<u8>, c: [String; 0], d: *const str }"}) {
        auto e = expand_make_ule(item);
        EXPECT_FALSE(e.error) << item << ": " << e.error->message;
    }
}

// The first identifier `name` at any depth.
const TokenTree* find_ident(const TokenStream& ts, const char* name) {
    for (const auto& tt : ts) {
        if (tt.is_ident(name)) return &tt;
        if (tt.is_group()) {
            if (const TokenTree* found = find_ident(tt.stream, name)) return found;
        }
    }
    return nullptr;
}

// A field of a type the tokens cannot judge gets a check of its own, first,
// at its type, and every impl naming the companion is bounded on that type's
// unaligned form, so that a type without one is reported there alone rather
// than in each impl. Plain primitives need neither.
TEST(MakeUleStruct, FieldsOfOtherTypesAreCheckedFirstAndBoundEverywhere) {
    const std::string item =
        "#[kestrow::derive(Debug, Hash)] struct Foo { a: u8, colour: Colour, b: char }";
    auto e = expand_make_ule(item);
    ASSERT_FALSE(e.error) << e.error->message;
    auto heads = item_heads(e.output);
    ASSERT_GE(heads.size(), 3u) << e.text;
    const std::string check_head = norm("const _: () =");
    EXPECT_EQ(heads[1], check_head) << e.text;
    EXPECT_EQ(std::count(heads.begin(), heads.end(), check_head), 1) << "one per such field";
    // The check's `Colour` is the user's token, where the compiler reports
    // it; the form around it is the macro's, resolved in the macro's edition
    // (in a 2015 crate, `::core` at the user's span would name a module of
    // the crate's root).
    const TokenTree* written = find_ident(e.source.tokens, "Colour");
    const TokenStream check = test::split_items(e.output)[1];
    const TokenTree* checked = find_ident(check, "Colour");
    const TokenTree* form = find_ident(check, "PhantomData");
    const TokenTree* projected = find_ident(check, "ULE");
    ASSERT_TRUE(written && checked && form && projected) << e.text;
    EXPECT_EQ(checked->span, written->span);
    EXPECT_EQ(form->span, kCallSite);
    EXPECT_EQ(projected->span, kCallSite);

    const std::string bound = norm("for<'__kestrow> Colour: ::kestrow::ule::AsULE");
    int bounded = 0;
    for (std::size_t i = 2; i < heads.size(); ++i) {
        if (heads[i].empty()) continue;  // the `;` ending the check
        EXPECT_NE(heads[i].find(bound), std::string::npos) << heads[i];
        EXPECT_EQ(heads[i].find("u8 :"), std::string::npos) << heads[i];
        EXPECT_EQ(heads[i].find("char :"), std::string::npos) << heads[i];
        ++bounded;
    }
    // AsULE, the companion, Copy, Clone, PartialEq, Eq, its layout (which makes it ULE),
    // PartialOrd, Ord, Hash, Debug, KestMapKV.
    EXPECT_EQ(bounded, 12) << e.text;

    auto plain = expand_make_ule("#[kestrow::derive(Debug, Hash)] struct Foo { a: u8, b: char }");
    EXPECT_EQ(plain.text.find("'__kestrow"), std::string::npos) << plain.text;
    EXPECT_EQ(plain.text.find(check_head), std::string::npos) << plain.text;
}

// A tuple companion takes its where clause after its fields.
TEST(MakeUleStruct, TupleCompanionIsBoundAfterItsFields) {
    auto e = expand_make_ule("struct Foo(Colour, u8);");
    ASSERT_FALSE(e.error) << e.error->message;
    Item companion = companion_of(e);
    EXPECT_EQ(companion.ident.text, "FooULE");
    EXPECT_EQ(companion.fields.size(), 2u);
    EXPECT_NE(norm(companion.generics.where_clause).find("Colour"), std::string::npos) << e.text;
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
        ASSERT_EQ(heads.size(), 2u) << "depth " << depth;
        EXPECT_EQ(heads[0], norm("struct Foo"));
        EXPECT_EQ(heads[1], norm("::core::compile_error!"));
    }
    EXPECT_GT(reported, 0) << "no depth reached the bound inside the companion";
}

}  // namespace
}  // namespace kestrow::make_ule
