#include "varule/derive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/test_support.h"

namespace kestrow::varule {
namespace {

using test::norm;

using Parsed = test::ParsedItem;
constexpr auto parse = test::parse_item_source;

// Everything after the prefix validators, for a struct named `name` with tail `tail`.
std::string impl_text(const std::string& name, const std::string& size_const, const std::string& last_offset,
                      const std::string& validators, const std::string& tail_validator,
                      const std::string& tail) {
    return R"(
        unsafe impl kestrow::ule::VarULE for )" + name + R"( {
            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
                debug_assert_eq!()" + last_offset + ", " + size_const + R"();
                let Some(last_field_bytes) = bytes.get()" + last_offset + R"(..) else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                )" + validators + " " + tail_validator + R"(
                Ok(())
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
                let unsized_bytes = bytes.get_unchecked()" + size_const + R"(..);
                let unsized_ref = <)" + tail + R"( as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
                let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
                let entire_struct_as_slice: *const [u8] = ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
                &*(entire_struct_as_slice as *const Self)
            }
        })";
}

std::string default_tail(const std::string& tail) {
    return "<" + tail + " as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;";
}

TEST(VarUleDerive, PrefixFieldsThenTail) {
    Parsed p = parse("#[repr(C, packed)] struct Foo { a: u8, b: char, tail: [u8] }");
    std::string validators = R"(
        const ZERO: usize = 0;
        ;
        const SIZE_0: usize = ::core::mem::size_of::<u8>();
        const OFFSET_0: usize = ZERO + SIZE_0;
        if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
            <u8 as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return Err(kestrow::ule::UleError::parse::<Self>());
        };
        ;
        const SIZE_1: usize = ::core::mem::size_of::<char>();
        const OFFSET_1: usize = OFFSET_0 + SIZE_1;
        if let Some(bytes) = bytes.get(OFFSET_0..OFFSET_0 + SIZE_1) {
            <char as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return Err(kestrow::ule::UleError::parse::<Self>());
        };
    )";
    std::string expected =
        "const __IMPL_VarULE_FOR_Foo_ULE_SIZE: usize = 0 + ::core::mem::size_of::<u8>() "
        "+ ::core::mem::size_of::<char>();" +
        impl_text("Foo", "__IMPL_VarULE_FOR_Foo_ULE_SIZE", "OFFSET_1", validators, default_tail("[u8]"), "[u8]");
    EXPECT_EQ(norm(derive_impl(p.item, nullopt)), norm(expected));
}

TEST(VarUleDerive, TailOnlyStructUsesZero) {
    Parsed p = parse("#[repr(transparent)] struct Foo(str);");
    std::string expected = "const __IMPL_VarULE_FOR_Foo_ULE_SIZE: usize = 0;" +
                           impl_text("Foo", "__IMPL_VarULE_FOR_Foo_ULE_SIZE", "ZERO", "const ZERO: usize = 0;",
                                     default_tail("str"), "str");
    EXPECT_EQ(norm(derive_impl(p.item, nullopt)), norm(expected));
}

TEST(VarUleDerive, TupleAndNamedStructsGiveTheSameCode) {
    Parsed named = parse("#[repr(C, packed)] struct Foo { first: u16, second: u8, rest: str }");
    Parsed tuple = parse("#[repr(C, packed)] struct Foo(u16, u8, str);");
    std::string out = norm(derive_impl(named.item, nullopt));
    EXPECT_EQ(out, norm(derive_impl(tuple.item, nullopt)));
    for (const char* name : {"first", "second", "rest"}) EXPECT_EQ(out.find(name), std::string::npos);
}

TEST(VarUleDerive, CustomValidatorReplacesTheDefaultTailCheck) {
    Parsed p = parse("#[repr(transparent)] struct Foo([u8]);");
    TokenStream custom = lex_fixed("check_all(last_field_bytes, bytes)?; { other(); }");
    std::string expected = "const __IMPL_VarULE_FOR_Foo_ULE_SIZE: usize = 0;" +
                           impl_text("Foo", "__IMPL_VarULE_FOR_Foo_ULE_SIZE", "ZERO", "const ZERO: usize = 0;",
                                     "check_all(last_field_bytes, bytes)?; { other(); }", "[u8]");
    std::string out = norm(derive_impl(p.item, custom));
    EXPECT_EQ(out, norm(expected));
    EXPECT_EQ(out.find(norm("as kestrow::ule::VarULE>::validate_bytes")), std::string::npos);
}

TEST(VarUleDerive, SizeConstantOfARawNameDropsThePrefix) {
    Parsed p = parse("#[repr(transparent)] struct r#type(str);");
    TokenStream out = derive_impl(p.item, nullopt);
    std::string text = norm(out);
    EXPECT_EQ(text.rfind(norm("const __IMPL_VarULE_FOR_type_ULE_SIZE: usize = 0;"), 0), 0u) << text;
    EXPECT_NE(text.find(norm("unsafe impl kestrow::ule::VarULE for r#type")), std::string::npos) << text;
    EXPECT_EQ(text.find("r#type_ULE"), std::string::npos);
}

TEST(VarUleDerive, AcceptedShapes) {
    const char* cases[] = {
        "#[repr(C)] #[repr(packed)] struct Foo { a: u8, b: str }",
        "#[repr(packed, C)] struct Foo(u8, [u8]);",
        "#[repr(C, packed)] struct Foo where u8: Copy { a: u8, b: str }",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Parsed p = parse(text);
        TokenStream out = derive_impl(p.item, nullopt);
        EXPECT_FALSE(test::find_compile_error(out, p.source.spans).has_value());
        EXPECT_NE(norm(out).find(norm("unsafe impl kestrow::ule::VarULE for Foo")), std::string::npos);
    }
}

TEST(VarUleDerive, NamesTheStructAndTailAtTheirSpans) {
    const char* text = "#[repr(C, packed)]\nstruct Foo {\n    a: u8,\n    tail: str,\n}";
    Parsed p = parse(text);
    TokenStream out = derive_impl(p.item, nullopt);
    std::vector<SpanId> foo_spans, str_spans;
    std::function<void(const TokenStream&)> walk = [&](const TokenStream& ts) {
        for (const auto& tt : ts) {
            if (tt.is_ident("Foo")) foo_spans.push_back(tt.span);
            if (tt.is_ident("str")) str_spans.push_back(tt.span);
            if (tt.is_ident("__IMPL_VarULE_FOR_Foo_ULE_SIZE")) {
                EXPECT_EQ(tt.span, kCallSite);
            }
            if (tt.is_group()) walk(tt.stream);
        }
    };
    walk(out);
    ASSERT_EQ(foo_spans.size(), 1u);
    EXPECT_EQ(foo_spans[0], p.item.ident.span);
    ASSERT_EQ(str_spans.size(), 2u);  // the tail check and the cast
    for (SpanId id : str_spans) EXPECT_EQ(id, p.item.fields.list[1].ty.tokens[0].span);
}

struct ErrorCase {
    const char* text;
    const char* message;
    const char* at;  // the text the error underlines; null for the whole item
};

TEST(VarUleDerive, RejectsWithTheFirstFailingCheck) {
    const char* repr =
        "derive(VarULE) must be applied to a #[repr(C, packed)] or #[repr(transparent)] type";
    const char* generics = "derive(VarULE) must be applied to a struct without any generics";
    const char* not_struct = "derive(VarULE) must be applied to a struct";
    const char* empty = "derive(VarULE) must be applied to a non-empty struct";
    const ErrorCase cases[] = {
        {"#[repr(C)] struct Foo { a: u8, b: str }", repr, nullptr},
        {"#[repr(packed)] struct Foo { a: u8, b: str }", repr, nullptr},
        {"#[repr(C, packed(2))] struct Foo { a: u8, b: str }", repr, nullptr},
        {"struct Foo(str);", repr, nullptr},
        {"union U { a: u8 }", repr, nullptr},
        {"#[repr(C, packed)] struct Foo<'a> { a: &'a u8, b: str }", generics, "<'a>"},
        {"#[repr(C, packed)] struct Foo<T> { a: u8, b: [T] }", generics, "<T>"},
        {"#[repr(transparent)] struct Foo<const N: usize>([u8]);", generics, "<const N: usize>"},
        {"#[repr(transparent)] enum E { A }", not_struct, nullptr},
        {"#[repr(C, packed)] union U { a: u8 }", not_struct, nullptr},
        {"#[repr(transparent)] struct Foo;", empty, nullptr},
        {"#[repr(C, packed)] struct Foo {}", empty, nullptr},
        {"#[repr(C, packed)] struct Foo();", empty, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text);
        TokenStream out = derive_impl(p.item, nullopt);
        auto diag = test::find_compile_error(out, p.source.spans);
        ASSERT_TRUE(diag.has_value()) << norm(out);
        EXPECT_EQ(diag->message, c.message);
        EXPECT_EQ(diag->range, test::range_of(c.text, c.at ? c.at : c.text));
        EXPECT_EQ(norm(out), norm(std::string("::core::compile_error! { \"") + c.message + "\" }"));
    }
}

TEST(VarUleDerive, ChecksComeBeforeTheCustomValidatorIsUsed) {
    Parsed p = parse("#[repr(C)] struct Foo([u8]);");
    TokenStream out = derive_impl(p.item, lex_fixed("custom()?;"));
    EXPECT_EQ(norm(out).find("custom"), std::string::npos);
    ASSERT_TRUE(test::find_compile_error(out, p.source.spans).has_value());
}

}  // namespace
}  // namespace kestrow::varule
