/*
 * Feeds short Rust items to the ULE generators and compares the tokens that come out with expected
 * code. The source text goes through parse, then the item or its field list goes to derive_impl,
 * field_list or make_ule_fields, and norm removes spacing differences before strings are compared.
 * Positions are checked on the token stream instead, because the normalised string carries no
 * spans. A span in the output is an id into the span table of the Parsed it came from, so each
 * error is looked up in that same object's source.spans.
 */
#include "ule/derive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/test_support.h"
#include "utils/field_info.h"

namespace kestrow::ule {
namespace {

using test::norm;
using utils::FieldInfo;

using Parsed = test::ParsedItem;
// A pointer to the shared helper under a shorter name. The type is deduced from the function, so a
// second overload of parse_item_source would make this line ambiguous.
constexpr auto parse = test::parse_item_source;

TEST(UleDerive, TheRuntimeChecksTheFieldsInOrder) {
    Parsed p = parse("#[repr(C, packed)] pub struct S { pub a: u8, b: char, c: [u16ule; 2] }");
    std::string out = norm(derive_impl(p.item));
    // Each type as `<T as Field>::ULE`, which reports a type that is not `ULE` at it.
    const std::string field = " as ::kestrow::__kestrow_internal_reexport::Field>::ULE";
    // The comma before the closing parenthesis matters: in Rust `(T,)` is a tuple while `(T)` is
    // plain T. Both checks below use this one string, which holds validate_bytes and
    // ANY_BYTES_VALID to the same types in the same order.
    const std::string fields = "(<u8" + field + ", <char" + field + ", <[u16ule; 2]" + field + ",)";
    EXPECT_NE(
        out.find(norm(std::string("fn validate_bytes(bytes: &[::core::primitive::u8]) -> "
                                  "::core::result::Result<(), ::kestrow::ule::UleError> { "
                                  "::kestrow::__kestrow_internal_reexport::records::<Self, ") +
                      fields + ">(bytes) }")),
        std::string::npos)
        << out;
    // No check is needed exactly when no field needs one.
    EXPECT_NE(
        out.find(norm(std::string("const ANY_BYTES_VALID: ::core::primitive::bool = <") + fields +
                      " as ::kestrow::__kestrow_internal_reexport::Fields>::ANY_BYTES_VALID;")),
        std::string::npos)
        << out;
}

// A companion's fields are ULE by construction: their list is named once, in
// the FixedRecord impl, which makes the companion ULE through the runtime.
TEST(UleDerive, ACompanionNamesItsListOnce) {
    Parsed p = parse("#[repr(C, packed)] pub struct S { pub a: U8ULE, b: CharULE }");
    // With KnownULE the types are written bare, without the `Field` projection that the test above
    // expects when the argument is left out.
    std::string out = norm(derive_impl(p.item, FieldTypes::KnownULE));
    EXPECT_NE(out.find(norm("type Fields = (U8ULE, CharULE,);")), std::string::npos) << out;
    EXPECT_NE(out.find(norm("= &[\"a\", \"b\",];")), std::string::npos) << out;
    // The first and last occurrence coincide when there is exactly one, but also when there is
    // none, as both calls then give npos. The `type Fields` check above rules out the second case.
    EXPECT_EQ(out.find("U8ULE"), out.rfind("U8ULE")) << out;
    EXPECT_EQ(out.find("validate_bytes"), std::string::npos) << out;
}

TEST(FieldList, LongRecordsChainTuplesOfTwelve) {
    struct Case {
        int fields;
        const char* list;
    };
    // `More<head, tail>`, the tail nesting further; the last tuple holds
    // what is left.
    const Case cases[] = {
        {1, "(u8,)"},
        {12, "(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u16,)"},
        {13,
         "::kestrow::__kestrow_internal_reexport::More<(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, "
         "u8, u8,), (u16,)>"},
        {25,
         "::kestrow::__kestrow_internal_reexport::More<(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, "
         "u8, u8,), ::kestrow::__kestrow_internal_reexport::More<(u8, u8, u8, u8, u8, u8, u8, u8, "
         "u8, u8, u8, u8,), (u16,)> >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::string text = "#[repr(C, packed)] struct S(";
        // Writes one field fewer than asked, and the next line adds the last. For 13 fields that
        // is twelve u8 and then a u16, so the u16 must land alone in the second tuple. The
        // differing last type shows that the order is kept across the split; 25 fields split as
        // 12, 12 and 1.
        for (int i = 1; i < c.fields; ++i) text += "u8, ";
        text += c.fields == 1 ? "u8);" : "u16);";
        Parsed p = parse(text.c_str());
        auto fields = FieldInfo::make_list(p.item.fields.list);
        EXPECT_EQ(norm(field_list(fields, FieldTypes::KnownULE)), norm(c.list));
    }
}

TEST(UleDerive, AcceptedShapes) {
    // The layout may be spread over two attributes, given in either order, or follow an unrelated
    // attribute. A where clause alone does not count as generics.
    const char* cases[] = {
        "#[repr(C, packed)] struct S where u8: Copy { a: u8 }",
        "#[repr(C)] #[repr(packed)] struct S { a: u8 }",
        "#[repr(packed, C)] struct S(u8, u16);",
        "#[derive(Clone)] #[repr(transparent)] struct S { a: u32 }",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Parsed p = parse(text);
        TokenStream out = derive_impl(p.item);
        EXPECT_FALSE(test::find_compile_error(out, p.source.spans).has_value());
        // rfind with position 0 can match only at the start, so this is a prefix test: the impl
        // must be the first thing in the output.
        EXPECT_EQ(norm(out).rfind(norm("unsafe impl ::kestrow::ule::ULE for S"), 0), 0u)
            << norm(out);
    }
}

TEST(UleDerive, ImplNamesTheStructAtItsSpan) {
    const char* text = "#[repr(transparent)]\nstruct Wrapper(u8);";
    Parsed p = parse(text);
    TokenStream out = derive_impl(p.item);
    // `unsafe impl :: kestrow :: ule :: ULE for $name`
    ASSERT_GT(out.size(), 12u);
    // Each colon is a token of its own, so the count runs unsafe 0, impl 1, two colons 2 and 3,
    // kestrow 4, colons 5 and 6, ule 7, colons 8 and 9, ULE 10, for 11, and the name is 12. A
    // change to the impl header moves this index.
    const TokenTree& name = out[12];
    ASSERT_TRUE(name.is_ident("Wrapper")) << norm(out);
    EXPECT_EQ(name.span, p.item.ident.span);
}

struct ErrorCase {
    const char* text;
    const char* message;
    const char* at;  // the text the error underlines; null for the whole item
};

// Cases with two faults fix the order of the checks: layout before generics, as in `#[repr(C)]
// struct S<T>`, and generics before the kind of item, as in the transparent `enum E<T>`. Swapping
// two checks in the generator changes the message these cases get.
TEST(UleDerive, RejectsWithTheFirstFailingCheck) {
    const char* repr =
        "derive(ULE) must be applied to a #[repr(C, packed)] or #[repr(transparent)] type";
    const char* generics = "derive(ULE) must be applied to a struct without any generics";
    const char* not_struct = "derive(ULE) must be applied to a struct";
    const char* empty = "derive(ULE) must be applied to a non-empty struct";
    const ErrorCase cases[] = {
        {"#[repr(C)] struct S { a: u8 }", repr, nullptr},
        {"#[repr(packed)] struct S { a: u8 }", repr, nullptr},
        {"#[repr(C, packed(2))] struct S { a: u8 }", repr, nullptr},
        {"#[repr(C, align(8))] struct S { a: u8 }", repr, nullptr},
        {"struct S { a: u8 }", repr, nullptr},
        {"#[derive(Clone)]\npub struct S {\n    a: u8,\n}", repr, nullptr},
        // The layout is checked first, so an enum without the right repr gets that message.
        {"enum E { A }", repr, nullptr},
        {"#[repr(C)] struct S<T> { a: T }", repr, nullptr},
        {"#[repr(C, packed)] struct S<T> { a: T }", generics, "<T>"},
        {"#[repr(C, packed)] struct S<'a> { a: &'a u8 }", generics, "<'a>"},
        {"#[repr(C, packed)] struct S<const N: ::core::primitive::usize> { a: [u8; N] }", generics,
         "<const N: ::core::primitive::usize>"},
        {"#[repr(C, packed)] struct S<'a, T: Copy> where T: 'a { a: &'a T }", generics,
         "<'a, T: Copy>"},
        {"#[repr(transparent)] enum E<T> { A(T) }", generics, "<T>"},
        {"#[repr(transparent)] enum E { A }", not_struct, nullptr},
        {"#[repr(C, packed)] union U { a: u8 }", not_struct, nullptr},
        {"#[repr(C, packed)] struct S;", empty, nullptr},
        {"#[repr(C, packed)] struct S {}", empty, nullptr},
        {"#[repr(transparent)] struct S();", empty, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text);
        TokenStream out = derive_impl(p.item);
        auto diag = test::find_compile_error(out, p.source.spans);
        // The lines below dereference diag, so this has to be an ASSERT. It leaves the whole test,
        // and the cases after a failing one are not run.
        ASSERT_TRUE(diag.has_value()) << norm(out);
        EXPECT_EQ(diag->message, c.message);
        EXPECT_EQ(diag->range, test::range_of(c.text, c.at ? c.at : c.text));
        // The error is all there is.
        EXPECT_EQ(norm(out), norm(std::string("::core::compile_error! { \"") + c.message + "\" }"));
    }
}

TEST(FieldList, NoFieldsAnEmptyTuple) { EXPECT_EQ(norm(field_list({}, FieldTypes::Users)), "()"); }

TEST(FieldList, FieldTypeKeepsTheUsersSpans) {
    const char* text = "struct S {\n    a: my::Thing,\n}";
    Parsed p = parse(text);
    auto fields = FieldInfo::make_list(p.item.fields.list);
    TokenStream list = field_list(fields, FieldTypes::Users);
    // An unimplemented `ULE` on the field type is reported at the type as written.
    bool found = false;
    // The type may sit inside the parentheses of the tuple, which are a group token with a stream
    // of its own, so a flat loop could miss it. The lambda calls itself, which is why it is held
    // in a std::function captured by reference.
    std::function<void(const TokenStream&)> walk = [&](const TokenStream& ts) {
        for (const auto& tt : ts) {
            if (tt.is_ident("Thing")) {
                found = true;
                // The type is `my::Thing`, so its last token is the `Thing` being looked for.
                EXPECT_EQ(tt.span, p.item.fields.list[0].ty.tokens.back().span);
            }
            if (tt.is_group()) walk(tt.stream);
        }
    };
    walk(list);
    // Without this the test would pass when the type is missing, since the span check inside the
    // walk would never run.
    EXPECT_TRUE(found);
}

TEST(MakeUleFields, UnalignedCounterpartsWithVisibilityAndNames) {
    Parsed tuple = parse("struct S(pub u16, char);");
    auto tuple_fields = make_ule_fields(FieldInfo::make_list(tuple.item.fields.list));
    ASSERT_EQ(tuple_fields.size(), 2u);
    EXPECT_EQ(norm(tuple_fields[0]), norm("pub <u16 as ::kestrow::ule::AsULE>::ULE"));
    EXPECT_EQ(norm(tuple_fields[1]), norm("<char as ::kestrow::ule::AsULE>::ULE"));

    // Docs go along, other attributes stay on the user's field; `pub(crate)`
    // is kept as written.
    Parsed named = parse(
        "struct S { #[doc = \"a\"] pub a: u32, #[serde(skip)] pub(crate) b: char, c: Option<u8> }");
    auto list = FieldInfo::make_list(named.item.fields.list);
    auto named_fields = make_ule_fields(list);
    // Joins the separate field streams into one braced body, so names, separators and order are
    // compared together. The last field has no comma after it.
    EXPECT_EQ(norm(utils::wrap_field_inits(named_fields, named.item.fields)), norm(R"({
        #[doc = "a"] pub a: <u32 as ::kestrow::ule::AsULE>::ULE,
        pub(crate) b: <char as ::kestrow::ule::AsULE>::ULE,
        c: <Option<u8> as ::kestrow::ule::AsULE>::ULE
    })"));

    EXPECT_TRUE(make_ule_fields({}).empty());
}

}  // namespace
}  // namespace kestrow::ule
