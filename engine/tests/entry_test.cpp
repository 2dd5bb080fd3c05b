/*
 * Checks expand by giving it tokens and comparing its output with what the parser or a generator
 * returns when called directly on the same tokens. A text is lexed into a Call, its argument and
 * item go to expand with a macro kind, and an error in the output is read back through the span
 * table of that same Call. The tests fix the order of the stages: the kind first, then the item,
 * then the argument, and the generator last.
 */
#include "lib/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "make_ule/make_ule.h"
#include "syntax/error.h"
#include "syntax/parser.h"
#include "tests/test_support.h"
#include "ule/derive.h"

namespace kestrow {
namespace {

using test::find_compile_error;
using test::norm;
using test::range_of;

// One macro call lexed from the source text the user would write, so that
// argument and item share one span table with real positions. For an
// attribute call the text starts with the attribute: `#[make_ule(Args)] item`.
struct Call {
    // Owns the span table that gives the span ids in both streams a line and column, so it has to
    // stay with them until the output has been decoded.
    test::Source source;
    TokenStream argument;
    TokenStream item;
};

// Splits the lexed text into `#`, the bracket group and the rest. `#[make_ule(A, B)] struct S { a:
// u8 }` gives the argument `A, B` and the item `struct S { a: u8 }`. A text of another shape
// records a test failure and returns both streams empty, without stopping the caller.
Call attribute_call(std::string_view text) {
    Call call{test::lex_source(text), {}, {}};
    const TokenStream& all = call.source.tokens;
    if (all.size() < 2 || !all[0].is_punct('#') || !all[1].is_group(Delimiter::Bracket)) {
        ADD_FAILURE() << "not an attribute call: " << text;
        return call;
    }
    const TokenStream& attr = all[1].stream;
    // `#[make_ule]` has one token in its brackets and leaves the argument empty, just as
    // `#[make_ule()]` does. The brackets must hold the bare macro name and the parentheses; with a
    // path there would be more than two tokens and the argument would stay empty too.
    if (attr.size() == 2 && attr[1].is_group(Delimiter::Parenthesis))
        call.argument = attr[1].stream;
    call.item = TokenStream(all.begin() + 2, all.end());
    return call;
}

Call derive_call(std::string_view text) {
    Call call{test::lex_source(text), {}, {}};
    call.item = call.source.tokens;
    return call;
}

// `::core::compile_error! { "..." }` and nothing else.
void expect_lone_compile_error(const TokenStream& output, std::string_view what) {
    // Two colons, `core`, two colons, `compile_error`, `!` and the brace group make 8; the string
    // sits inside the group and is not counted.
    EXPECT_EQ(output.size(), 8u) << what << ": " << norm(output);
    // Guards the index below. A fatal assertion returns from this helper only, so callers still
    // check that a diagnostic was found.
    ASSERT_FALSE(output.empty()) << what;
    EXPECT_TRUE(output[0].is_punct(':')) << what;
}

const MacroKind kAttributes[] = {MacroKind::MakeULE, MacroKind::MakeVarULE};
const MacroKind kDerives[] = {MacroKind::DeriveULE, MacroKind::DeriveVarULE};

// The parser's message, word for word, and a line on what the argument is.
std::string argument_message(MacroKind kind, const Error& parser_error) {
    // Any kind but MakeULE gets the make_varule example, so this is meant for the two attribute
    // kinds.
    const char* example = kind == MacroKind::MakeULE ? "#[kestrow::make_ule(PointULE)]"
                                                     : "#[kestrow::make_varule(PersonULE)]";
    return to_std(parser_error.message) + "\n= help: expected the companion's name, as in " +
           example;
}

TEST(Entry, ArgumentThatIsNotOneIdentifierIsTheParsersErrorAlone) {
    const struct {
        const char* text;
        const char* at;  // the text the error covers; nullptr for the call site
    } cases[] = {
        {"#[make_ule] struct S { a: u8 }", nullptr},
        {"#[make_ule()] struct S { a: u8 }", nullptr},
        {"#[make_ule(A, B)] struct S { a: u8 }", ","},
        {"#[make_ule(A B)] struct S { a: u8 }", "B"},
        {"#[make_ule(1)] struct S { a: u8 }", "1"},
        {"#[make_ule(\"A\")] struct S { a: u8 }", "\"A\""},
        {"#[make_ule(enum)] struct S { a: u8 }", "enum"},
        {"#[make_ule(self)] struct S { a: u8 }", "self"},
        {"#[make_ule((A))] struct S { a: u8 }", "(A)"},
    };
    // The macro name written in the text does not matter, since attribute_call drops it; the kind
    // passed to expand picks the help line.
    for (MacroKind kind : kAttributes) {
        for (const auto& c : cases) {
            Call call = attribute_call(c.text);
            // The wording is taken from parse_ident itself, so only the added help line and the
            // positions are fixed here.
            auto expected = parse_ident(call.argument);
            ASSERT_FALSE(expected.ok()) << c.text;
            TokenStream output = expand(kind, call.argument, call.item);
            expect_lone_compile_error(output, c.text);
            auto diagnostic = find_compile_error(output, call.source.spans);
            ASSERT_TRUE(diagnostic.has_value()) << c.text;
            EXPECT_EQ(diagnostic->message, argument_message(kind, expected.error())) << c.text;
            // An empty argument has no token to point at, so the error falls on the call site,
            // which decodes to 1:1-1:1.
            std::string at = c.at == nullptr ? "1:1-1:1" : range_of(c.text, c.at);
            EXPECT_EQ(diagnostic->range, at) << c.text;
        }
    }
}

TEST(Entry, PathArgumentIsRejected) {
    Call call = attribute_call("#[make_varule(a::B)] struct S { a: u8 }");
    TokenStream output = expand(MacroKind::MakeVarULE, call.argument, call.item);
    expect_lone_compile_error(output, "a::B");
    auto expected = parse_ident(call.argument);
    ASSERT_FALSE(expected.ok());
    auto diagnostic = find_compile_error(output, call.source.spans);
    ASSERT_TRUE(diagnostic.has_value());
    EXPECT_EQ(diagnostic->message, argument_message(MacroKind::MakeVarULE, expected.error()));
}

TEST(Entry, ItemThatIsNotADefinitionIsTheParsersErrorAlone) {
    const char* items[] = {
        "fn f() {}", "impl S {}", "struct S { a: u8 } struct T;", "pub", "",
    };
    for (const char* text : items) {
        Call call = derive_call(text);
        auto expected = parse_item(call.item);
        ASSERT_FALSE(expected.ok()) << text;
        TokenStream error = expected.error().to_compile_error();
        for (MacroKind kind : kDerives) {
            EXPECT_EQ(expand(kind, {}, call.item), error) << text;
        }
        for (MacroKind kind : kAttributes) {
            // A valid argument leaves the item's error as the only one there can be.
            EXPECT_EQ(expand(kind, lex_fixed("Name"), call.item), error) << text;
        }
        expect_lone_compile_error(error, text);
    }
}

TEST(Entry, ItemErrorWinsOverABadArgument) {
    for (const char* text : {"#[make_varule(X)]\nfn f() {}", "#[make_ule(A, B)]\nfn f() {}",
                             "#[make_ule]\nfn f() {}", "#[make_ule(1)]\nimpl S {}"}) {
        Call call = attribute_call(text);
        auto expected = parse_item(call.item);
        ASSERT_FALSE(expected.ok()) << text;
        for (MacroKind kind : kAttributes) {
            TokenStream output = expand(kind, call.argument, call.item);
            EXPECT_EQ(output, expected.error().to_compile_error()) << text;
            auto diagnostic = find_compile_error(output, call.source.spans);
            ASSERT_TRUE(diagnostic.has_value()) << text;
            // Reported in the item, on the line after the attribute.
            EXPECT_EQ(diagnostic->range.substr(0, 2), "2:") << text;
        }
    }
}

TEST(Entry, DerivesIgnoreTheArgument) {
    Call call = derive_call("#[repr(C, packed)] struct S { a: u8 }");
    for (MacroKind kind : kDerives) {
        // An attribute macro would refuse `A, B, 1`, so equal output shows that a derive does not
        // act on it.
        EXPECT_EQ(expand(kind, lex_fixed("A, B, 1"), call.item), expand(kind, {}, call.item));
    }
}

// The frame adds nothing to what the generator returns, and a generator's
// error arrives unchanged.
TEST(Entry, GeneratorOutputIsReturnedUnchanged) {
    Call packed = derive_call("#[repr(C, packed)] struct S { a: u8, b: u16 }");
    auto item = parse_item(packed.item);
    ASSERT_TRUE(item.ok()) << item.error().message;
    EXPECT_EQ(expand(MacroKind::DeriveULE, {}, packed.item), ule::derive_impl(*item));

    // This enum parses, so the error comes from derive_impl and not from the parser.
    Call on_enum = derive_call("#[repr(transparent)] enum E { A }");
    auto enum_item = parse_item(on_enum.item);
    ASSERT_TRUE(enum_item.ok()) << enum_item.error().message;
    TokenStream output = expand(MacroKind::DeriveULE, {}, on_enum.item);
    EXPECT_EQ(output, ule::derive_impl(*enum_item));
    auto diagnostic = find_compile_error(output, on_enum.source.spans);
    ASSERT_TRUE(diagnostic.has_value());
    EXPECT_EQ(diagnostic->message, "derive(ULE) must be applied to a struct");

    Call call = attribute_call("#[make_ule(FooULE)] #[derive(Clone)] struct Foo { a: u32 }");
    auto foo = parse_item(call.item);
    auto name = parse_ident(call.argument);
    ASSERT_TRUE(foo.ok() && name.ok());
    EXPECT_EQ(expand(MacroKind::MakeULE, call.argument, call.item),
              make_ule::make_ule_impl(*name, *foo));
}

TEST(Entry, UnknownKindIsAnInternalError) {
    // An empty item is itself a parse error, so this message also shows that the kind is checked
    // before the item is parsed.
    auto failure = find_internal_error(expand(static_cast<MacroKind>(4), {}, {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "internal error: unknown macro kind 4");
}

}  // namespace
}  // namespace kestrow
