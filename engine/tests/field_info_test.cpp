/*
 * Checks how the fields of a parsed struct become pieces of generated code: names for reading,
 * setting and getting each field, numbered identifiers, initialiser lists, and the checks and
 * bounds a field's type calls for. The tests parse a short Rust item, hand its fields to the
 * helper under test and compare the tokens through `norm`. Spans are ids, so a position can be
 * read only with the span table of the same parsed item.
 */
#include "utils/field_info.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "syntax/error.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/test_support.h"

namespace kestrow::utils {
namespace {

using test::norm;

using Parsed = test::ParsedItem;
constexpr auto parse = test::parse_item_source;

// "line:col" where the token with span `id` starts.
std::string start(const SpanTable& spans, SpanId id) {
    const auto& pos = spans[id].begin;
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

// Keeps the part of the range before the dash, so a range of `1:10-1:12` gives `1:10`, the form
// `start` returns.
std::string start_of(std::string_view text, std::string_view needle) {
    std::string range = test::range_of(text, needle);
    return range.substr(0, range.find('-'));
}

TEST(FieldInfo, NamedFieldsUseTheirNames) {
    const char* text = "struct S { a: u8, pub b: u16 }";
    Parsed p = parse(text);
    auto list = FieldInfo::make_list(p.item.fields.list);
    ASSERT_EQ(list.size(), 2u);

    const char* names[] = {"a", "b"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const FieldInfo& info = list[i];
        EXPECT_EQ(info.index, i);
        // The entry points at the parsed field itself, not at a copy, so `p` has to outlive
        // `list`.
        EXPECT_EQ(info.field, &p.item.fields.list[i]);
        EXPECT_EQ(norm(info.accessor), names[i]);
        // The setter is what precedes the value in a braced initialiser: `a :` for field `a`.
        // Tuple fields have none, since their values go by position.
        EXPECT_EQ(norm(info.setter()), norm(std::string(names[i]) + " :"));
        EXPECT_EQ(norm(info.getter()), names[i]);
        EXPECT_EQ(info.getter_doc_name(), "the unsized `" + std::string(names[i]) + "` field");
        // The user's identifier, with its own span, so errors point at it.
        ASSERT_EQ(info.accessor.size(), 1u);
        EXPECT_EQ(info.accessor[0].span, p.item.fields.list[i].ident->span);
        ASSERT_EQ(info.getter().size(), 1u);
        EXPECT_EQ(info.getter()[0].span, p.item.fields.list[i].ident->span);
    }
    // A raw name is shown as written.
    Parsed raw = parse("struct S { r#type: u8 }");
    EXPECT_EQ(FieldInfo::new_for_field(raw.item.fields.list[0], 0).getter_doc_name(),
              "the unsized `r#type` field");
}

TEST(FieldInfo, TupleFieldsUsePositions) {
    const char* text = "struct S(u8, pub u16);";
    Parsed p = parse(text);
    auto list = FieldInfo::make_list(p.item.fields.list);
    ASSERT_EQ(list.size(), 2u);

    // A tuple field has no identifier to lend its span, so the getter takes the start of the whole
    // field. For the second field that is `pub`, not `u16`.
    const char* fields[] = {"u8", "pub u16"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const FieldInfo& info = list[i];
        EXPECT_EQ(info.index, i);
        ASSERT_EQ(info.accessor.size(), 1u);
        EXPECT_TRUE(info.accessor[0].is_literal());
        EXPECT_EQ(info.accessor[0].text, std::to_string(i));  // unsuffixed: `self.0`
        EXPECT_TRUE(info.setter().empty());
        TokenStream getter = info.getter();
        ASSERT_EQ(getter.size(), 1u);
        // A bare number cannot name a method, so position 1 becomes `field_1`.
        EXPECT_TRUE(getter[0].is_ident("field_" + std::to_string(i)));
        EXPECT_EQ(start(p.source.spans, getter[0].span), start_of(text, fields[i]));
        EXPECT_EQ(info.getter_doc_name(), "tuple struct field #" + std::to_string(i));
    }
}

TEST(FieldInfo, MakeListOverALeadingPartCountsFromZero) {
    Parsed p = parse("struct S { a: u8, b: u16, c: [u8] }");
    const auto& all = p.item.fields.list;
    // The end pointer is exclusive: of three fields this leaves out the unsized `c` and keeps `a`
    // and `b`.
    auto prefix = FieldInfo::make_list(all.data(), all.data() + all.size() - 1);
    ASSERT_EQ(prefix.size(), 2u);
    EXPECT_EQ(prefix[0].index, 0u);
    EXPECT_EQ(prefix[1].index, 1u);
    EXPECT_EQ(norm(prefix[1].accessor), "b");
    EXPECT_TRUE(FieldInfo::make_list(all.data(), all.data()).empty());
}

TEST(FieldInfo, NewForFieldKeepsTheIndexGiven) {
    Parsed p = parse("struct S(u8, u16, u32);");
    // The index comes from the argument, not from where the field stands: the field at position 2
    // given 7 yields the accessor `7` and the getter `field_7`.
    FieldInfo info = FieldInfo::new_for_field(p.item.fields.list[2], 7);
    EXPECT_EQ(info.index, 7u);
    EXPECT_EQ(norm(info.accessor), "7");
    EXPECT_EQ(norm(info.getter()), "field_7");
    EXPECT_EQ(info.getter_doc_name(), "tuple struct field #7");
}

TEST(SuffixedIdent, JoinsNameAndDecimalNumber) {
    // The span id goes in as 42 and must come back on the identifier unchanged.
    TokenTree id = suffixed_ident("OFFSET", 10, 42);
    EXPECT_TRUE(id.is_ident("OFFSET_10"));
    EXPECT_EQ(id.span, 42u);
    EXPECT_TRUE(suffixed_ident("field", 0, kCallSite).is_ident("field_0"));
    // The largest number, and a name too long for the short path.
    EXPECT_TRUE(suffixed_ident("n", SIZE_MAX, kCallSite).is_ident("n_" + std::to_string(SIZE_MAX)));
    std::string long_name(70, 'x');
    EXPECT_TRUE(suffixed_ident(long_name, 3, kCallSite).is_ident(long_name + "_3"));
}

TEST(WrapFieldInits, DelimitersFollowTheFieldKind) {
    Parsed named = parse("struct S { a: u8, b: u8 }");
    Parsed tuple = parse("struct S(u8, u8);");
    // An init may be a bare value or a `name: value` pair. Both are spliced as given, with commas
    // between them and none after the last.
    const Vec<TokenStream> two = {lex_fixed("x"), lex_fixed("y: T")};
    const Vec<TokenStream> one = {lex_fixed("x")};
    const Vec<TokenStream> none = {};

    EXPECT_EQ(norm(wrap_field_inits(two, named.item.fields)), norm("{ x, y: T }"));
    EXPECT_EQ(norm(wrap_field_inits(two, tuple.item.fields)), norm("( x, y: T )"));
    EXPECT_EQ(norm(wrap_field_inits(one, named.item.fields)), norm("{ x }"));
    EXPECT_EQ(norm(wrap_field_inits(one, tuple.item.fields)), norm("( x )"));
    EXPECT_EQ(norm(wrap_field_inits(none, named.item.fields)), norm("{}"));
    EXPECT_EQ(norm(wrap_field_inits(none, tuple.item.fields)), norm("()"));
    // One group, so the result splices as a single token tree.
    EXPECT_EQ(wrap_field_inits(two, named.item.fields).size(), 1u);
}

TEST(WrapFieldInits, UnitBodyIsAnInternalError) {
    Parsed unit = parse("struct S;");
    // A unit struct has no delimiters to choose. The failure comes back inside the returned
    // tokens, where `find_internal_error` looks for it.
    auto failure = find_internal_error(wrap_field_inits({lex_fixed("x")}, unit.item.fields));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              "internal error: entered unreachable code: #[make_(var)ule] should have "
              "already checked that there are fields");
}

}  // namespace
}  // namespace kestrow::utils

namespace kestrow::utils {
namespace {

// The types the tokens show to have an unaligned form are left unchecked and
// unbounded; an `Option` is not its own unaligned form, so as a slice's element
// it is checked like any other type.
TEST(FieldBounds, OnlyTypesTheTokensCannotJudgeAreChecked) {
    struct Case {
        const char* ty;
        bool unaligned_form_checked;
        bool ule_checked;
    };
    // `Option` is recognised by its path and by having one argument, so `other::Option<u8>` and
    // `Option<u8, u8>` count as unknown types. For a recognised one the payload decides the first
    // flag: `Option<u32>` needs no check of its unaligned form, `Option<Colour>` does.
    const Case cases[] = {
        {"u32", false, false},
        {"Option<u32>", false, true},
        {"Option<Option<char>>", false, true},
        {"::core::option::Option<bool>", false, true},
        {"std::option::Option<i128>", false, true},
        {"Option<Colour>", true, true},
        {"Option<Option<Colour>>", true, true},
        {"other::Option<u8>", true, true},
        {"core::option::Some<u8>", true, true},
        {"Option<u8, u8>", true, true},
        {"Colour", true, true},
    };
    for (const Case& c : cases) {
        Parsed p = parse("struct S { a: " + std::string(c.ty) + " }");
        const Type& ty = p.item.fields.list[0].ty;
        FieldBounds form;
        form.add_unaligned_form(ty);
        EXPECT_EQ(!form.checks.empty(), c.unaligned_form_checked) << c.ty;
        EXPECT_EQ(!form.where_clause.empty(), c.unaligned_form_checked) << c.ty;
        // A second, empty collector, so that what `add_unaligned_form` gathered cannot pass for a
        // check added by `add_ule`.
        FieldBounds ule;
        ule.add_ule(ty);
        EXPECT_EQ(!ule.checks.empty(), c.ule_checked) << c.ty;
    }
    Parsed p = parse("struct S { a: Option<Option<u8>> }");
    // One layer is peeled per call: `Option<Option<u8>>` gives `Option<u8>`, not `u8`.
    const Type* payload = option_payload(p.item.fields.list[0].ty);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(norm(payload->tokens), norm("Option<u8>"));
}

}  // namespace
}  // namespace kestrow::utils
