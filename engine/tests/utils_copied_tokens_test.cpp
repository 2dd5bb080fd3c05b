#include "utils/copied_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace kestrow {
namespace {

using test::norm;

// Where a `Self` hides among the copied tokens, and where it is the user's
// own business (an attribute the generators leave on the user's item).
TEST(CopiedTokens, SelfIsFoundWhereverItIsCopied) {
    struct Case {
        const char* item;
        const char* self_at;  // text from the `Self` found; null: none
    };
    const Case cases[] = {
        {"struct S { a: u8, b: Vec<<Self as T>::E> }", "Self as T>::E> }"},
        {"struct S { a: [u8; <Self as T>::N] }", "Self as T>::N] }"},
        {"struct S { a: m!(Self) }", "Self) }"},
        {"struct S<'a> where Self: 'a { a: &'a u8 }", "Self: 'a"},
        {"#[kestrow::format(<Self as F>::I)] struct S { a: String }", "Self as F>::I)]"},
        {"struct S { #[kestrow::varule(<Self as V>::U)] a: Box<str> }", "Self as V>::U)]"},
        {"#[doc = \"Self\"] #[serde(bound = \"Self: X\")] struct S { self_: u8, SelfA: u8 }",
         nullptr},
        {"#[derive(Self)] struct S { a: self::Selfish }", nullptr},
    };
    for (const Case& c : cases) {
        auto p = test::parse_item_source(c.item);
        auto error = utils::find_self(p.item);
        if (!c.self_at) {
            EXPECT_FALSE(error) << c.item;
            continue;
        }
        ASSERT_TRUE(error) << c.item;
        EXPECT_EQ(error->message,
                  "`Self` cannot be used here: the macro copies these tokens into other items, "
                  "where `Self` names another type; write `S` instead");
        const std::string text = c.item;
        EXPECT_EQ(p.source.spans[error->span.first].begin.offset, text.find(c.self_at)) << c.item;
    }
}

// Each call becomes an alias; the field keeps the rest of its type; the
// alias holds the call as written, its path included.
TEST(CopiedTokens, MacroCallsInTypesBecomeAliases) {
    struct Case {
        const char* item;
        std::vector<std::string> fields;   // each field's type after pinning
        std::vector<std::string> aliased;  // each alias's right-hand side
    };
    const Case cases[] = {
        {"struct S { a: m!(x), b: u8 }", {"__kestrow_SULE_type_0", "u8"}, {"m ! (x)"}},
        {"struct S { a: Vec<a::b::m!{x}>, b: (::m![], u8) }",
         {"Vec < __kestrow_SULE_type_0 >", "(__kestrow_SULE_type_1 , u8)"},
         {"a :: b :: m ! {x}", ":: m ! []"}},
        {"struct S { a: [n!(); 4], b: fn() -> ! }",
         {"[__kestrow_SULE_type_0 ; 4]", "fn () -> !"},
         {"n ! ()"}},
        {"struct S { a: u8 }", {"u8"}, {}},
    };
    for (const Case& c : cases) {
        auto p = test::parse_item_source(c.item);
        auto aliases = utils::pin_macro_types(p.item, TokenTree::ident("SULE"));
        ASSERT_TRUE(aliases) << c.item;
        ASSERT_EQ(p.item.fields.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(norm(p.item.fields.list[i].ty.tokens), norm(c.fields[i])) << c.item;
        }
        std::string expected;
        for (size_t i = 0; i < c.aliased.size(); ++i) {
            expected +=
                "# [doc (hidden)] # [allow (non_camel_case_types)] type __kestrow_SULE_type_" +
                std::to_string(i) + " = " + c.aliased[i] + " ; ";
        }
        EXPECT_EQ(norm(*aliases), norm(expected)) << c.item;
    }
}

// An expression, or a helper attribute's argument, has no type alias to take
// its place.
TEST(CopiedTokens, MacroCallsInExpressionsAreRefusedAtTheCall) {
    const char* items[] = {
        "#[kestrow::format(n!())] struct S { a: String, b: String }",
        "struct S { a: [u8; n!()] }",
        "struct S { a: Vec<[u8; { n!() }]> }",
        "struct S { a: Wrapper<{ n!() }> }",
    };
    for (const char* item : items) {
        auto p = test::parse_item_source(item);
        auto aliases = utils::pin_macro_types(p.item, TokenTree::ident("SULE"));
        ASSERT_FALSE(aliases) << item;
        EXPECT_NE(aliases.error().message.find("a macro cannot stand in "), std::string::npos);
        EXPECT_EQ(p.source.spans[aliases.error().span.first].begin.offset,
                  std::string(item).find("n!()"))
            << item;
    }
}

}  // namespace
}  // namespace kestrow
