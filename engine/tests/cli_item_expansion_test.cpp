// Expanding one item as the compiler does, with a stand-in for the engine
// that records what each macro was given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/item_expansion.h"
#include "syntax/error.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow::cli {
namespace {

using test::norm;

const char* name_of(MacroKind kind) {
    switch (kind) {
        case MacroKind::DeriveULE: return "ULE";
        case MacroKind::DeriveVarULE: return "VarULE";
        case MacroKind::MakeULE: return "make_ule";
        case MacroKind::MakeVarULE: return "make_varule";
    }
    return "?";
}

// Records every call as "macro(argument) on item"; derives answer
// `impl <macro> for <item name> {}`, attribute macros re-emit the item
// followed by `struct <argument>;`, as the real ones do in shape.
struct FakeEngine {
    std::vector<std::string> calls;

    static std::string item_name(const TokenStream& item) {
        for (std::size_t i = 0; i + 1 < item.size(); ++i) {
            if (item[i].is_ident("struct") || item[i].is_ident("enum"))
                return to_std(item[i + 1].text);
        }
        return "Unknown";
    }

    Expander expander() {
        return [this](MacroKind kind, const TokenStream& argument, const TokenStream& item) {
            calls.push_back(norm(std::string(name_of(kind)) + "(" + to_std(to_string(argument)) +
                                 ") on " + to_std(to_string(item))));
            if (kind == MacroKind::DeriveULE || kind == MacroKind::DeriveVarULE) {
                return lex_fixed(std::string("impl ") + name_of(kind) + " for " + item_name(item) +
                                 " {}");
            }
            TokenStream out = item;
            append(out, lex_fixed("struct " + to_std(to_string(argument)) + ";"));
            return out;
        };
    }
};

struct Expanded {
    std::string text;  // normalised; "(unchanged)" when the item stays as written
    std::vector<std::string> calls;
    std::vector<Failure> failures;
};

Expanded expand_first_item(const std::string& source, Expander expander = {},
                           FakeEngine* engine = nullptr) {
    FakeEngine fake;
    if (!engine) engine = &fake;
    if (!expander) expander = engine->expander();
    TokenStream ts = lex_fixed(source);
    Expansion expansion(expander);
    auto items = split_items(ts);
    auto out = expansion.expand_item(ts, items.at(0));
    return {out ? to_std(to_string(*out)) : "(unchanged)", engine->calls, expansion.failures()};
}

std::vector<std::string> normalised(std::vector<std::string> calls) {
    for (std::string& call : calls) call = norm(call);
    return calls;
}

TEST(CliItemExpansion, AttributeMacroRunsFirstOnTheItemWithoutItsAttribute) {
    // The derive comes first in the list, yet the attribute macro runs
    // first; its output keeps the derive, which then runs on the item the
    // attribute macro re-emitted.
    Expanded e = expand_first_item(
        "#[derive(Debug, ULE)] #[doc = \"d\"] #[kestrow_derive::make_ule(FooULE)] #[repr(C)] struct Foo { a: u8 }");
    EXPECT_EQ(
        e.calls,
        normalised({
            "make_ule(FooULE) on #[derive(Debug, ULE)] #[doc = \"d\"] #[repr(C)] struct Foo { a: u8 }",
            "ULE() on #[doc = \"d\"] #[repr(C)] struct Foo { a: u8 }",
        }));
    EXPECT_EQ(
        e.text,
        norm("#[derive(Debug)] #[doc = \"d\"] #[repr(C)] struct Foo { a: u8 } impl ULE for Foo {} "
             "struct FooULE;"));
    EXPECT_TRUE(e.failures.empty());
}

TEST(CliItemExpansion, OutermostAttributeMacroFirst) {
    Expanded e = expand_first_item("#[make_ule(A)] #[make_varule(B)] struct S;");
    EXPECT_EQ(e.calls, normalised({"make_ule(A) on #[make_varule(B)] struct S;",
                                   "make_varule(B) on struct S;"}));
    EXPECT_EQ(e.text, norm("struct S; struct B; struct A;"));
}

TEST(CliItemExpansion, DerivesFollowTheItemInListOrder) {
    Expanded e = expand_first_item(
        "#[derive(ULE, Clone)] #[repr(C, packed)] #[derive(kestrow_derive::VarULE)] struct S { a: u8 }");
    EXPECT_EQ(e.calls, normalised({"ULE() on #[repr(C, packed)] struct S { a: u8 }",
                                   "VarULE() on #[repr(C, packed)] struct S { a: u8 }"}));
    EXPECT_EQ(
        e.text,
        norm(
            "#[derive(Clone)] #[repr(C, packed)] struct S { a: u8 } impl ULE for S {} impl VarULE for S {}"));
}

TEST(CliItemExpansion, AttributeArgumentsWhateverTheirDelimiter) {
    EXPECT_EQ(expand_first_item("#[make_ule] struct S;").calls,
              normalised({"make_ule() on struct S;"}));
    EXPECT_EQ(expand_first_item("#[make_ule{X}] struct S;").calls,
              normalised({"make_ule(X) on struct S;"}));
    EXPECT_EQ(expand_first_item("#[make_ule(A, B)] struct S;").calls,
              normalised({"make_ule(A, B) on struct S;"}));
}

// The compiler reads `r#derive` as `derive` and `r#ULE` as `ULE`.
TEST(CliItemExpansion, RawSpellingsNameTheSameMacros) {
    EXPECT_EQ(
        expand_first_item("#[r#derive(r#ULE, Clone)] #[repr(C, packed)] struct S { a: u8 }").calls,
        normalised({"ULE() on #[repr(C, packed)] struct S { a: u8 }"}));
    EXPECT_EQ(expand_first_item("#[::r#kestrow_derive::r#make_varule(B)] struct S;").calls,
              normalised({"make_varule(B) on struct S;"}));
    // The helper attribute stays a helper in any spelling.
    EXPECT_EQ(expand_first_item("#[r#kestrow::r#derive(ULE)] struct S;").text, "(unchanged)");
}

TEST(CliItemExpansion, ItemsWithoutOurMacrosStay) {
    for (const char* source : {"struct S;", "#[derive(Debug)] struct S;",
                               "#[derive(ULE)] fn f() {}", "#[kestrow::derive(Debug)] struct S;"}) {
        Expanded e = expand_first_item(source);
        EXPECT_EQ(e.text, "(unchanged)") << source;
        EXPECT_TRUE(e.calls.empty()) << source;
    }
}

// The compile errors in an output are failures at their spans; one at the
// call site's span is reported at the macro use.
TEST(CliItemExpansion, CompileErrorsInTheOutputAreFailures) {
    test::Source source = test::lex_source("#[derive(Clone, ULE)]\nstruct S { a: u8 }");
    Expander erring = [](MacroKind, const TokenStream&, const TokenStream& item) {
        TokenStream out = Error("at the item", SpanRange::of(item)).to_compile_error();
        append(out, Error("at the call site", SpanRange{}).to_compile_error());
        return out;
    };
    Expansion expansion(erring);
    auto item = expansion.expand_item(source.tokens, split_items(source.tokens).at(0));
    ASSERT_TRUE(item);
    const auto& failures = expansion.failures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].message, "at the item");
    EXPECT_EQ(source.spans[failures[0].span.first].begin.line, 2u);
    EXPECT_EQ(failures[1].message, "at the call site");
    EXPECT_EQ(failures[1].span, SpanRange{});
    // The call site of a derive is its entry in the list.
    const SourceSpan& call = source.spans[failures[1].call_site.first];
    EXPECT_EQ(call.begin.line, 1u);
    EXPECT_EQ(call.begin.column, 17u);
    // The compile errors stay in the output.
    EXPECT_NE(to_std(to_string(*item)).find("compile_error"), std::string::npos);
}

TEST(CliItemExpansion, AMacroThatThrowsFailsThatUseOnly) {
    Expander throwing = [](MacroKind kind, const TokenStream&, const TokenStream&) -> TokenStream {
        if (kind == MacroKind::DeriveVarULE) return lex_fixed("impl VarULE for S {}");
        return internal_error("internal error: entered unreachable code");
    };
    Expanded attr = expand_first_item("#[make_ule(X)] struct S;", throwing);
    EXPECT_EQ(attr.text, "(unchanged)");
    ASSERT_EQ(attr.failures.size(), 1u);
    EXPECT_EQ(attr.failures[0].message, "custom attribute panicked");
    EXPECT_EQ(attr.failures[0].help, "message: internal error: entered unreachable code");

    Expanded derives = expand_first_item("#[derive(ULE, VarULE)] struct S;", throwing);
    EXPECT_EQ(derives.text, norm("struct S; impl VarULE for S {}"));
    ASSERT_EQ(derives.failures.size(), 1u);
    EXPECT_EQ(derives.failures[0].message, "proc-macro derive panicked");

    Expander bad_alloc = [](MacroKind, const TokenStream&, const TokenStream&) -> TokenStream {
        throw std::bad_alloc();
    };
    EXPECT_EQ(expand_first_item("#[make_ule(X)] struct S;", bad_alloc).failures.size(), 1u);
}

// An output that carries its own macro again stops at the depth bound
// instead of running forever.
TEST(CliItemExpansion, OutputsThatReinvokeTheMacroStop) {
    int calls = 0;
    Expander again = [&](MacroKind, const TokenStream&, const TokenStream& item) {
        ++calls;
        TokenStream out = lex_fixed("#[make_ule(X)]");
        append(out, item);
        return out;
    };
    Expanded e = expand_first_item("#[make_ule(X)] struct S;", again);
    EXPECT_EQ(calls, Expansion::kMaxDepth + 1);
    EXPECT_EQ(e.text, norm("#[make_ule(X)] struct S;"));
}

TEST(CliItemExpansion, OutputsAreExpandedInsideTheirModules) {
    Expander with_module = [](MacroKind kind, const TokenStream&, const TokenStream&) {
        if (kind != MacroKind::MakeULE) return lex_fixed("impl ULE for Inner {}");
        return lex_fixed("mod m { #[derive(ULE)] struct Inner; }");
    };
    EXPECT_EQ(expand_first_item("#[make_ule(X)] struct S;", with_module).text,
              norm("mod m { struct Inner; impl ULE for Inner {} }"));
}

}  // namespace
}  // namespace kestrow::cli
