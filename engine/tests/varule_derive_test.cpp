/*
 * Checks the code generated for structs whose last field is unsized: a prefix of fixed-size fields
 * followed by a tail that takes the remaining bytes. derive_impl works from the item alone, while
 * record_impl also takes a VarTail with the tail's type, a list of names and an optional written
 * check. Both results are token streams, which the tests normalise and search for pieces of
 * expected code, or walk token by token where spans matter. In the generated code the prefix check
 * comes first because it yields last_field_bytes, which the tail's check then reads.
 */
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

// Where `piece` first appears in `text`; npos when it does not.
size_t at(const std::string& text, const char* piece) { return text.find(norm(piece)); }

// The tail's type is absent from both tuples: they hold u8 and char, and `[u8]` appears in the
// tail's own call. The same list gives the check its types and the later read its offset, so the
// two agree on where the tail starts.
TEST(VarUleDerive, PrefixFieldsThenTail) {
    Parsed p = parse("#[repr(C, packed)] struct Foo { a: u8, b: char, tail: [u8] }");
    std::string out = norm(derive_impl(p.item));
    // In order: the prefix's fields checked by the runtime, which gives the
    // bytes after them, then the tail; the tail read where the prefix ends.
    const char* in_order[] = {
        "let last_field_bytes = ::kestrow::__kestrow_internal_reexport::prefix::<Self, (<u8 as "
        "::kestrow::__kestrow_internal_reexport::Field>::ULE, <char as "
        "::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes)?;",
        "<[u8] as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)",
        "let __kestrow_prefix_size = <(<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE, "
        "<char as ::kestrow::__kestrow_internal_reexport::Field>::ULE,) as "
        "::kestrow::__kestrow_internal_reexport::Fields>::SIZE;",
        "bytes.get_unchecked(__kestrow_prefix_size..)",
    };
    size_t last = 0;
    // Each search starts from the beginning of the output, so what is compared is the order of
    // first occurrences.
    for (const char* piece : in_order) {
        SCOPED_TRACE(piece);
        size_t found = at(out, piece);
        // npos is the largest size_t and would satisfy the comparison below, so a missing piece
        // has to stop the test here.
        ASSERT_NE(found, std::string::npos) << out;
        EXPECT_GE(found, last);
        last = found;
    }
}

TEST(VarUleDerive, TailOnlyStructHasAnEmptyPrefix) {
    // The one field is the tail, which leaves no fixed-size fields. The expected code keeps its
    // usual form with `()` as the list, rather than dropping the prefix step.
    Parsed p = parse("#[repr(transparent)] struct Foo(str);");
    std::string out = norm(derive_impl(p.item));
    EXPECT_NE(at(out, "prefix::<Self, ()>(bytes)?;"), std::string::npos) << out;
    EXPECT_NE(at(out, "let __kestrow_prefix_size = <() as "), std::string::npos);
}

TEST(VarUleDerive, TupleAndNamedStructsGiveTheSameCode) {
    Parsed named = parse("#[repr(C, packed)] struct Foo { first: u16, second: u8, rest: str }");
    Parsed tuple = parse("#[repr(C, packed)] struct Foo(u16, u8, str);");
    std::string out = norm(derive_impl(named.item));
    EXPECT_EQ(out, norm(derive_impl(tuple.item)));
    // Field names must not reach the output, since the generated code works from types and sizes.
    // A name that leaked in would also break the equality above.
    for (const char* name : {"first", "second", "rest"})
        EXPECT_EQ(out.find(name), std::string::npos);
}

// A companion's layout is named once: every method reads it from the
// VarRecord impl, so the field types are type-checked once per companion.
TEST(VarUleRecord, TheLayoutIsNamedOnce) {
    Parsed p = parse("#[repr(C, packed)] struct FooULE { a: U16ULE, b: CharULE, tail: Multi }");
    // The three parts are the tail's type, the names that end up in the `&[...]` list, and the
    // written check, here left out so that the runtime's `var_record` is called.
    VarTail tail{lex_fixed("InFields<Multi, fn(&str, &[u8])>"), lex_fixed("\"a\", \"b\","),
                 nullopt};
    std::string out = norm(record_impl(p.item, tail));
    EXPECT_NE(at(out, "type Fixed = (U16ULE, CharULE,);"), std::string::npos) << out;
    EXPECT_NE(out.find("type Tail = InFields"), std::string::npos) << out;
    EXPECT_NE(at(out, "= &[\"a\", \"b\",];"), std::string::npos) << out;
    EXPECT_NE(at(out, "var_record::<Self>(bytes)"), std::string::npos) << out;
    // Multi is given twice in the input, as the item's last field and inside the tail's type, yet
    // may appear once in the output: the type comes from the VarTail and the field's own is not
    // written again.
    for (const char* once : {"U16ULE", "CharULE", "Multi", "[u8]"}) {
        size_t first = out.find(norm(once));
        ASSERT_NE(first, std::string::npos) << once;
        EXPECT_EQ(out.find(norm(once), first + 1), std::string::npos) << once << "\n" << out;
    }
}

// Past the runtime's lists the tail's check is written out, after the
// runtime's check of the fixed-size fields, in place of the runtime's.
TEST(VarUleRecord, AWrittenCheckReplacesTheRuntimes) {
    Parsed p = parse("#[repr(C, packed)] struct FooULE(U16ULE, Multi);");
    VarTail tail{lex_fixed("Multi"), lex_fixed("\"0\", \"1\","),
                 lex_fixed("check_all(last_field_bytes, bytes)?; other()")};
    std::string out = norm(record_impl(p.item, tail));
    // The piece stops after `<Self as ` because the list is now read from the companion's own
    // impl, not spelled out as a tuple like in the derive output.
    size_t prefix_check = at(out, "prefix::<Self, <Self as ");
    size_t custom_check = at(out, "check_all(last_field_bytes, bytes)?; other()");
    ASSERT_NE(prefix_check, std::string::npos) << out;
    ASSERT_NE(custom_check, std::string::npos) << out;
    // The written check uses last_field_bytes, which the prefix check produces, so the reverse
    // order would name a variable before it is declared.
    EXPECT_LT(prefix_check, custom_check);
    EXPECT_EQ(at(out, "var_record::<Self>(bytes)"), std::string::npos) << out;
}

// The output declares nothing next to the struct, so a raw name is only
// ever written whole.
TEST(VarUleDerive, RawNameAppearsOnlyAsTheImplementedType) {
    Parsed p = parse("#[repr(transparent)] struct r#type(str);");
    TokenStream out = derive_impl(p.item);
    std::string text = norm(out);
    // The raw name must stay one token: `r#` is valid only at the start of an identifier, so it
    // cannot be pasted into a longer one. The search for `type_` below catches a name built from
    // it without the `r#`.
    EXPECT_EQ(text.rfind(norm("unsafe impl ::kestrow::ule::VarULE for r#type"), 0), 0u) << text;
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
        TokenStream out = derive_impl(p.item);
        EXPECT_FALSE(test::find_compile_error(out, p.source.spans).has_value());
        // Unlike the prefix test above, this accepts the impl anywhere in the output.
        EXPECT_NE(norm(out).find(norm("unsafe impl ::kestrow::ule::VarULE for Foo")),
                  std::string::npos);
    }
}

TEST(VarUleDerive, NamesTheStructAndTailAtTheirSpans) {
    const char* text = "#[repr(C, packed)]\nstruct Foo {\n    a: u8,\n    tail: str,\n}";
    Parsed p = parse(text);
    TokenStream out = derive_impl(p.item);
    std::vector<SpanId> foo_spans, str_spans;
    // The names sit at different depths, in the impl header as well as inside braces and
    // parentheses, so the walk enters every group and collects spans in output order.
    std::function<void(const TokenStream&)> walk = [&](const TokenStream& ts) {
        for (const auto& tt : ts) {
            if (tt.is_ident("Foo")) foo_spans.push_back(tt.span);
            if (tt.is_ident("str")) str_spans.push_back(tt.span);
            if (tt.is_group()) walk(tt.stream);
        }
    };
    walk(out);
    // One occurrence means that the impl header names the struct and the body does not repeat its
    // name. The ASSERT also guards the index on the next line.
    ASSERT_EQ(foo_spans.size(), 1u);
    EXPECT_EQ(foo_spans[0], p.item.ident.span);
    ASSERT_EQ(str_spans.size(), 3u);  // the tail check, the tail read and the cast
    // Field 1 is the tail and `str` is the first token of its type, so an error about any of the
    // three uses points at the type the user wrote.
    for (SpanId id : str_spans) EXPECT_EQ(id, p.item.fields.list[1].ty.tokens[0].span);
}

struct ErrorCase {
    const char* text;
    const char* message;
    const char* at;  // the text the error underlines; null for the whole item
};

// The union without a repr has two faults, the wrong layout and the wrong kind, and must get the
// layout message. With a valid repr the same union gets the message about structs.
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
        TokenStream out = derive_impl(p.item);
        auto diag = test::find_compile_error(out, p.source.spans);
        // diag is dereferenced below, so a case without an error ends the test here and the output
        // is printed.
        ASSERT_TRUE(diag.has_value()) << norm(out);
        EXPECT_EQ(diag->message, c.message);
        EXPECT_EQ(diag->range, test::range_of(c.text, c.at ? c.at : c.text));
        // Comparing the whole output shows that no part of an impl is emitted beside the error.
        EXPECT_EQ(norm(out), norm(std::string("::core::compile_error! { \"") + c.message + "\" }"));
    }
}

TEST(VarUleRecord, ChecksComeBeforeTheWrittenCheckIsUsed) {
    Parsed p = parse("#[repr(C)] struct Foo([u8]);");
    // `repr(C)` without packed fails the layout check, so the written check passed in must not
    // appear. The empty middle part is the list of names.
    TokenStream out = record_impl(p.item, VarTail{lex_fixed("[u8]"), {}, lex_fixed("custom()")});
    EXPECT_EQ(norm(out).find("custom"), std::string::npos);
    // An empty output would also lack the word `custom`, so the error itself has to be present for
    // the test to mean anything.
    ASSERT_TRUE(test::find_compile_error(out, p.source.spans).has_value());
}

}  // namespace
}  // namespace kestrow::varule
