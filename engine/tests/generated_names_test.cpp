// What every generator's output must hold to be hygienic, whatever the item:
// no item declared inside a function body (items are visible to the user's
// tokens spliced next to them), the macro's own locals at the call site's
// span (the mixed-site span, which keeps them apart from the user's names),
// no empty statements, and generic methods whose type parameters are not
// names the user's types spliced into them carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entry.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow {
namespace {

using test::norm;

struct Case {
    MacroKind kind;
    const char* argument;  // the attribute's argument, for make_ule and make_varule
    const char* item;
};

// Every generator, each with the options that add code.
const Case kCases[] = {
    {MacroKind::DeriveULE, "", "#[repr(C, packed)] struct S { a: u8, b: Below<N>, c: char }"},
    {MacroKind::DeriveULE, "", "#[repr(transparent)] struct S(u32);"},
    {MacroKind::DeriveVarULE, "", "#[repr(C, packed)] struct V { a: u8, b: Below<N>, tail: [u8] }"},
    {MacroKind::DeriveVarULE, "", "#[repr(transparent)] struct V([u8]);"},
    {MacroKind::MakeULE, "SULE",
     "#[kestrow::skip_derive(Ord)] #[kestrow::derive(Hash)] #[derive(Copy, Clone)] struct S { a: "
     "u16, b: Below<N>, c: bool }"},
    {MacroKind::MakeULE, "EULE", "#[repr(u8)] #[derive(Copy, Clone)] enum E { A = 1, B = 2 }"},
    {MacroKind::MakeULE, "EULE",
     "#[repr(u8)] #[derive(Copy, Clone)] enum E { A = 0, #[cfg(any())] B = 1, C = 2 }"},
    {MacroKind::MakeVarULE, "RULE",
     "#[kestrow::derive(Serialize, Deserialize, Hash, Debug, Lazy)] struct R<'a> { a: u32, b: "
     "Below<N>, name: Cow<'a, str>, list: KestRow<'a, u16> }"},
};

TokenStream expand_case(const Case& c) {
    test::Source argument = test::lex_source(c.argument);
    test::Source item = test::lex_source(c.item);
    return expand(c.kind, argument.tokens, item.tokens);
}

bool is_item_keyword(const TokenTree& tt) {
    for (const char* word : {"const", "static", "struct", "enum", "union", "fn", "type", "use",
                             "impl", "mod", "trait", "macro_rules"}) {
        if (tt.is_ident(word)) return true;
    }
    return false;
}

// Appends to `found` the item keywords anywhere inside `body`, a function's
// braces (`*const` and `fn(..)` are pointer types, not items).
void items_in_body(const TokenStream& body, std::vector<std::string>& found) {
    for (size_t i = 0; i < body.size(); ++i) {
        const TokenTree& tt = body[i];
        if (tt.is_group()) {
            items_in_body(tt.stream, found);
        } else if (is_item_keyword(tt) &&
                   !(tt.is_ident("const") && i > 0 && body[i - 1].is_punct('*')) &&
                   !(tt.is_ident("fn") && i + 1 < body.size() &&
                     body[i + 1].is_group(Delimiter::Parenthesis))) {
            found.push_back(to_std(tt.text.view()) + " " +
                            (i + 1 < body.size() ? norm(TokenStream{body[i + 1]}) : ""));
        }
    }
}

// The bodies of every `fn` in `ts`: the first brace group after `fn name`.
void function_bodies(const TokenStream& ts, std::vector<const TokenStream*>& bodies) {
    for (size_t i = 0; i < ts.size(); ++i) {
        if (ts[i].is_ident("fn")) {
            size_t j = i + 1;
            while (j < ts.size() && !ts[j].is_group(Delimiter::Brace)) ++j;
            if (j < ts.size()) bodies.push_back(&ts[j].stream);
            i = j;
        } else if (ts[i].is_group()) {
            function_bodies(ts[i].stream, bodies);
        }
    }
}

TEST(GeneratedNames, NoItemIsDeclaredInsideAFunction) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.item);
        TokenStream out = expand_case(c);
        std::vector<const TokenStream*> bodies;
        function_bodies(out, bodies);
        ASSERT_FALSE(bodies.empty()) << norm(out);
        std::vector<std::string> found;
        for (const TokenStream* body : bodies) items_in_body(*body, found);
        EXPECT_TRUE(found.empty()) << testing::PrintToString(found) << "\n" << norm(out);
    }
}

// Appends every identifier of `ts` that starts with `prefix` and is not at
// the call site's span.
void off_call_site(const TokenStream& ts, const std::string& prefix,
                   std::vector<std::string>& found) {
    for (const TokenTree& tt : ts) {
        if (tt.is_group()) {
            off_call_site(tt.stream, prefix, found);
        } else if (tt.is_ident() && tt.text.view().starts_with(Str(prefix.data(), prefix.size())) &&
                   tt.span != kCallSite) {
            found.push_back(to_std(tt.text.view()));
        }
    }
}

TEST(GeneratedNames, TheMacrosLocalsAreAtTheCallSite) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.item);
        TokenStream out = expand_case(c);
        std::vector<std::string> found;
        off_call_site(out, "__kestrow_", found);
        EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    }
}

// `;` right after another `;` or at the start of a block.
size_t empty_statements(const TokenStream& ts) {
    size_t count = 0;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (ts[i].is_group()) count += empty_statements(ts[i].stream);
        if (ts[i].is_punct(';') && (i == 0 || ts[i - 1].is_punct(';'))) ++count;
    }
    return count;
}

TEST(GeneratedNames, NoEmptyStatements) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.item);
        TokenStream out = expand_case(c);
        EXPECT_EQ(empty_statements(out), 0u) << norm(out);
    }
}

// The identifiers between `fn name <` and the closing `>` of the methods
// that name the user's types in their bodies: their generic parameters.
std::vector<std::string> method_type_params(const TokenStream& ts) {
    std::vector<std::string> params;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (ts[i].is_group()) {
            auto inner = method_type_params(ts[i].stream);
            params.insert(params.end(), inner.begin(), inner.end());
        } else if (ts[i].is_ident("fn") && i + 2 < ts.size() && ts[i + 2].is_punct('<') &&
                   (ts[i + 1].is_ident("serialize") || ts[i + 1].is_ident("deserialize") ||
                    ts[i + 1].is_ident("hash"))) {
            for (size_t j = i + 3; j < ts.size() && !ts[j].is_punct('>'); ++j) {
                if (ts[j].is_ident()) params.push_back(to_std(ts[j].text.view()));
            }
        }
    }
    return params;
}

TEST(GeneratedNames, MethodTypeParametersAvoidTheUsersTypeNames) {
    // The struct and its companion named as the parameters would be.
    struct Named {
        const char* argument;
        const char* item;
        std::vector<std::string> params;
    };
    const char* all = "#[kestrow::derive(Serialize, Deserialize, Hash)]";
    const Named cases[] = {
        {"RULE", "struct R<'a> { a: u8, name: Cow<'a, str> }", {"__S", "__D", "__D", "__H"}},
        {"__S", "struct __D<'a> { a: u8, name: Cow<'a, str> }", {"__S_1", "__D_1", "__D_1", "__H"}},
        {"__D", "struct __S<'a> { name: Cow<'a, str> }", {"__S_1", "__D_1", "__D_1", "__H"}},
        {"__D", "struct __D_1<'a> { name: Cow<'a, str> }", {"__S", "__D_2", "__D_2", "__H"}},
        {"__H", "struct R<'a> { name: Cow<'a, str> }", {"__S", "__D", "__D", "__H"}},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.item);
        std::string item = std::string(all) + " " + c.item;
        TokenStream out = expand_case({MacroKind::MakeVarULE, c.argument, item.c_str()});
        ASSERT_FALSE(test::find_compile_error(out, test::lex_source(item).spans).has_value())
            << norm(out);
        EXPECT_EQ(method_type_params(out), c.params);
    }
}

}  // namespace
}  // namespace kestrow
