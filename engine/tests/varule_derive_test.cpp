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

// The whole impl for a struct named `name` with tail `tail`; `sizes` is the
// sum of the prefix sizes after its leading `0`.
std::string impl_text(const std::string& name, const std::string& sizes,
                      const std::string& last_offset, const std::string& validators,
                      const std::string& tail_validator, const std::string& tail) {
    const std::string prefix_size =
        "const __KESTROW_PREFIX_SIZE: ::core::primitive::usize = 0 " + sizes + ";";
    return R"(
        unsafe impl kestrow::ule::VarULE for )" +
           name + R"( {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), kestrow::ule::UleError> {
                )" +
           prefix_size + R"(
                ::core::debug_assert_eq!()" +
           last_offset + R"(, __KESTROW_PREFIX_SIZE);
                let ::core::option::Option::Some(last_field_bytes) = bytes.get()" +
           last_offset + R"(..) else {
                    return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
                };
                )" +
           validators + " " + tail_validator + R"(
                ::core::result::Result::Ok(())
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[::core::primitive::u8]) -> &Self {
                )" +
           prefix_size + R"(
                let unsized_bytes = unsafe { bytes.get_unchecked(__KESTROW_PREFIX_SIZE..) };
                let unsized_ref = unsafe { <)" +
           tail + R"( as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes) };
                let unsized_ptr = unsized_ref as *const )" +
           tail + R"( as *const [::core::primitive::u8];
                let entire_struct = ::core::ptr::slice_from_raw_parts(bytes.as_ptr(), unsized_ptr.len()) as *const Self;
                unsafe { &*entire_struct }
            }
        })";
}

std::string default_tail(const std::string& tail) {
    return "<" + tail + " as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;";
}

TEST(VarUleDerive, PrefixFieldsThenTail) {
    Parsed p = parse("#[repr(C, packed)] struct Foo { a: u8, b: char, tail: [u8] }");
    std::string validators = R"(
        const __KESTROW_ZERO: ::core::primitive::usize = 0;
        ;
        const __KESTROW_SIZE_0: ::core::primitive::usize = ::core::mem::size_of::<u8>();
        const __KESTROW_OFFSET_0: ::core::primitive::usize = __KESTROW_ZERO + __KESTROW_SIZE_0;
        if let ::core::option::Option::Some(bytes) = bytes.get(__KESTROW_ZERO..__KESTROW_ZERO + __KESTROW_SIZE_0) {
            <u8 as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
        };
        ;
        const __KESTROW_SIZE_1: ::core::primitive::usize = ::core::mem::size_of::<char>();
        const __KESTROW_OFFSET_1: ::core::primitive::usize = __KESTROW_OFFSET_0 + __KESTROW_SIZE_1;
        if let ::core::option::Option::Some(bytes) = bytes.get(__KESTROW_OFFSET_0..__KESTROW_OFFSET_0 + __KESTROW_SIZE_1) {
            <char as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
        };
    )";
    std::string expected =
        impl_text("Foo", "+ ::core::mem::size_of::<u8>() + ::core::mem::size_of::<char>()",
                  "__KESTROW_OFFSET_1", validators, default_tail("[u8]"), "[u8]");
    EXPECT_EQ(norm(derive_impl(p.item, nullopt)), norm(expected));
}

TEST(VarUleDerive, TailOnlyStructUsesZero) {
    Parsed p = parse("#[repr(transparent)] struct Foo(str);");
    std::string expected = impl_text("Foo", "", "__KESTROW_ZERO",
                                     "const __KESTROW_ZERO: ::core::primitive::usize = 0;",
                                     default_tail("str"), "str");
    EXPECT_EQ(norm(derive_impl(p.item, nullopt)), norm(expected));
}

TEST(VarUleDerive, TupleAndNamedStructsGiveTheSameCode) {
    Parsed named = parse("#[repr(C, packed)] struct Foo { first: u16, second: u8, rest: str }");
    Parsed tuple = parse("#[repr(C, packed)] struct Foo(u16, u8, str);");
    std::string out = norm(derive_impl(named.item, nullopt));
    EXPECT_EQ(out, norm(derive_impl(tuple.item, nullopt)));
    for (const char* name : {"first", "second", "rest"})
        EXPECT_EQ(out.find(name), std::string::npos);
}

TEST(VarUleDerive, CustomValidatorReplacesTheDefaultTailCheck) {
    Parsed p = parse("#[repr(transparent)] struct Foo([u8]);");
    TokenStream custom = lex_fixed("check_all(last_field_bytes, bytes)?; { other(); }");
    std::string expected = impl_text("Foo", "", "__KESTROW_ZERO",
                                     "const __KESTROW_ZERO: ::core::primitive::usize = 0;",
                                     "check_all(last_field_bytes, bytes)?; { other(); }", "[u8]");
    std::string out = norm(derive_impl(p.item, custom));
    EXPECT_EQ(out, norm(expected));
    EXPECT_EQ(out.find(norm("as kestrow::ule::VarULE>::validate_bytes")), std::string::npos);
}

// The output declares nothing next to the struct, so a raw name is only
// ever written whole.
TEST(VarUleDerive, RawNameAppearsOnlyAsTheImplementedType) {
    Parsed p = parse("#[repr(transparent)] struct r#type(str);");
    TokenStream out = derive_impl(p.item, nullopt);
    std::string text = norm(out);
    EXPECT_EQ(text.rfind(norm("unsafe impl kestrow::ule::VarULE for r#type"), 0), 0u) << text;
    EXPECT_EQ(text.find("type_"), std::string::npos) << text;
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
        EXPECT_NE(norm(out).find(norm("unsafe impl kestrow::ule::VarULE for Foo")),
                  std::string::npos);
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
            if (tt.is_ident("__KESTROW_PREFIX_SIZE")) {
                EXPECT_EQ(tt.span, kCallSite);
            }
            if (tt.is_group()) walk(tt.stream);
        }
    };
    walk(out);
    ASSERT_EQ(foo_spans.size(), 1u);
    EXPECT_EQ(foo_spans[0], p.item.ident.span);
    ASSERT_EQ(str_spans.size(), 3u);  // the tail check, the tail read and the cast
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
        {"#[repr(transparent)] struct Foo<const N: ::core::primitive::usize>([u8]);", generics,
         "<const N: ::core::primitive::usize>"},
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
