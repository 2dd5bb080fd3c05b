// Cutting module bodies into items, and finding the ones our macros stand on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/annotated_items.h"
#include "cli/item_split.h"
#include "syntax/lexer.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow::cli {
namespace {

using test::norm;
using Kind = ItemRange::Kind;

// Copies the tokens of each range into a stream of their own and prints it. A range is half-open
// and counts top-level tokens, where a whole bracketed group is one token, so `fn f() {}` spans
// four: `fn`, `f`, `()` and `{}`.
std::vector<std::string> items_of(const TokenStream& ts) {
    std::vector<std::string> out;
    for (const ItemRange& r : split_items(ts)) {
        out.push_back(to_std(to_string(TokenStream(ts.begin() + r.begin, ts.begin() + r.end))));
    }
    return out;
}

// The expectations are typed by hand, so they go through norm before they are compared with what
// the token printer gives; otherwise a difference in blanks alone could fail a test.
std::vector<std::string> normalised(std::vector<std::string> texts) {
    for (std::string& t : texts) t = norm(t);
    return texts;
}

struct SplitCase {
    const char* name;
    const char* source;
    std::vector<std::string> items;
};

// Every case puts at least two items side by side, since a wrong cut shows in what follows it. In
// `const A: S = S { a: { 1 } };` the braces belong to the value and the item runs on to the `;`,
// while the body of `fn f() {}` ends its item without one. Braces between angle brackets, as in
// `S<{ N }>`, end nothing either.
TEST(CliItemSplit, EndsEachItemWhereTheCompilerWould) {
    const SplitCase cases[] = {
        {"braces in a const value",
         "const A: S = S { a: { 1 } }; fn f() {}",
         {"const A: S = S { a: { 1 } };", "fn f() {}"}},
        {"braces in a use tree",
         "use a::{b, c::{d}}; struct S;",
         {"use a::{b, c::{d}};", "struct S;"}},
        {"static and type",
         "static X: [u8; 2] = [1, 2]; type T = Vec<u8>;",
         {"static X: [u8; 2] = [1, 2];", "type T = Vec<u8>;"}},
        {"function with generics and a where clause",
         "fn f<T: Into<u8>>(x: T) -> Result<u8, ()> where T: Copy { x.into() } struct A;",
         {"fn f<T: Into<u8>>(x: T) -> Result<u8, ()> where T: Copy { x.into() }", "struct A;"}},
        {"const argument in braces",
         "impl<const N: usize> S<{ N }> {} const fn g() {}",
         {"impl<const N: usize> S<{ N }> {}", "const fn g() {}"}},
        {"const default in braces",
         "struct S<const N: usize = { 3 }>(u8); enum E { A }",
         {"struct S<const N: usize = { 3 }>(u8);", "enum E { A }"}},
        {"arrows close no angle",
         "fn f() -> impl Fn() -> u8 { || 1 } trait T {}",
         {"fn f() -> impl Fn() -> u8 { || 1 }", "trait T {}"}},
        {"macro calls",
         "macro_rules! m { () => {} } m!(x); m! { y } m![z];",
         {"macro_rules! m { () => {} }", "m!(x);", "m! { y }", "m![z];"}},
        {"attributes, inner and outer",
         "#![allow(x)] #[doc = \"a\"] /* c */ pub(crate) struct A; #[cfg(x)]",
         {"#![allow(x)]", "#[doc = \"a\"] pub(crate) struct A;", "#[cfg(x)]"}},
        {"extern items",
         "extern crate alloc; extern \"C\" { fn f(); } unsafe impl Send for S {}",
         {"extern crate alloc;", "extern \"C\" { fn f(); }", "unsafe impl Send for S {}"}},
        {"a stray semicolon", "struct A {} ; struct B;", {"struct A {}", ";", "struct B;"}},
        {"unit and tuple structs with where clauses",
         "struct A<T>(T) where T: Copy; struct B<T> where T: Copy { t: T }",
         {"struct A<T>(T) where T: Copy;", "struct B<T> where T: Copy { t: T }"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(items_of(lex_fixed(c.source)), normalised(c.items)) << c.name;
    }
}

// `union` is a keyword only by position: `union C { a: u8 }` is a Union, but the macro call
// `union!{}` and the function named `union` are Other. Visibility and `unsafe` in front of `mod`
// do not change the kind.
TEST(CliItemSplit, NamesTheKindsItLooksFor) {
    TokenStream ts = lex_fixed(
        "#![doc = \"x\"] struct A; pub enum B {} union C { a: u8 } union!{} mod d; pub mod e {} "
        "unsafe mod f {} fn union() {}");
    std::vector<Kind> kinds;
    for (const ItemRange& r : split_items(ts)) kinds.push_back(r.kind);
    EXPECT_EQ(kinds,
              (std::vector<Kind>{Kind::InnerAttribute, Kind::Struct, Kind::Enum, Kind::Union,
                                 Kind::Other, Kind::Mod, Kind::Mod, Kind::Mod, Kind::Other}));
}

// The recorded positions are those of the `#` tokens. A doc comment lexes into an attribute, thus
// also into `#` and a bracket group, so the three attributes start at 0, 2 and 4 and `struct` is
// token 6.
TEST(CliItemSplit, RecordsEachOuterAttribute) {
    TokenStream ts = lex_fixed("#[a] /// doc\n #[b(c)] struct S;");
    auto items = split_items(ts);
    // Must stop the test on failure, because the next line reads items[0].
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].attrs, (std::vector<std::size_t>{0, 2, 4}));
}

// The tokens of anything at all are covered, in order, without a gap.
TEST(CliItemSplit, CoversMalformedInputWithoutGaps) {
    for (const char* source : {"pub", "#", "#[a]", "struct", "struct S<", "> > { } ;;",
                               "pub(crate)", "#!", "fn f() ->"}) {
        TokenStream ts = lex_fixed(source);
        std::size_t next = 0;
        for (const ItemRange& r : split_items(ts)) {
            // Starting exactly where the previous range ended rules out both gaps and overlaps.
            EXPECT_EQ(r.begin, next) << source;
            // An empty range would cover nothing and mean that the splitter made no progress.
            EXPECT_GT(r.end, r.begin) << source;
            next = r.end;
        }
        // The loop alone would miss tokens dropped at the end, or a splitter that returns no range
        // at all.
        EXPECT_EQ(next, ts.size()) << source;
    }
}

// The item name after `struct`, `enum`, `union` or `fn`.
std::string name_of(const AnnotatedItem& item) {
    // The range indexes the stream the item stands in, which for an item in a module is the
    // module's body and not the file. The item only points to that stream, so the tokens must
    // outlive it.
    const TokenStream& ts = *item.stream;
    // Stops one short of the end so that the name read at i + 1 still belongs to this item. Groups
    // are not entered, so words inside attributes are not mistaken for the keyword.
    for (std::size_t i = item.range.begin; i + 1 < item.range.end; ++i) {
        const TokenTree& t = ts[i];
        if (t.is_ident("struct") || t.is_ident("enum") || t.is_ident("union") || t.is_ident("fn")) {
            return to_std(ts[i + 1].text);
        }
    }
    return "?";
}

// Derives count on structs, enums and unions only, attribute macros on functions too. The last
// path segment decides: `crate::reexports::ULE` is ours, `ULE::Other` is not. Modules are
// searched, but function bodies, macro bodies, `cfg_attr` and the fields of a union are not.
TEST(CliAnnotatedItems, FindsOurMacrosByTheirLastSegmentAtAnyModuleDepth) {
    test::Source source = test::lex_source(R"(
        #[derive(ULE)] #[repr(transparent)] struct A(u8);
        #[derive(Debug)] struct NotOurs;
        #[kestrow::derive(Debug)] struct Helper;
        #[derive(Clone, kestrow_derive::VarULE)] struct B { a: [u8] }
        #[::kestrow_derive::make_ule(X)] fn on_a_function() {}
        #[derive(ULE)] fn derive_on_a_function() {}
        mod outer { pub mod inner { #[make_varule(Y)] struct C; } }
        fn body() { #[derive(ULE)] struct InFunction; }
        macro_rules! m { () => { #[derive(ULE)] struct InMacro; } }
        #[cfg_attr(x, derive(ULE))] struct Conditional;
        #[derive(ULEx, NotULE, ULE::Other)] struct LookAlikes;
        #[derive(Debug, crate::reexports::ULE)] enum D {}
        union U { #[derive(ULE)] a: u8 }
        #[derive(ULE)] union E { a: u8 }
    )");
    std::vector<std::string> names;
    for (const AnnotatedItem& item : find_annotated_items(source.tokens))
        names.push_back(name_of(item));
    // The names come in source order, with `C` from the nested modules between its neighbours at
    // the top level.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "on_a_function", "C", "D", "E"}));
}

}  // namespace
}  // namespace kestrow::cli
