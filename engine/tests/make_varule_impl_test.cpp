// #[make_varule]: the up-front checks with their spans; whole expansions
// against golden files under data/make_varule (KESTROW_BLESS=1 rewrites
// them); and what must hold whatever the templates say: the companion's
// fields and repr, the order of the output, the encoder writing fixed
// fields before the tail, which conversions and optional impls appear.
// GCC 12 takes the engaged flag of an empty Optional copied out of an
// aggregate parameter case for an uninitialised read (it is a member with an
// initialiser); clang and the sanitizers see nothing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "make_varule/make_varule.h"
#include "make_varule/optional_impls.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/make_ule_fixture.h"
#include "tests/test_support.h"

namespace kestrow::make_varule {
namespace {

using test::norm;

// Output is compared as token text without any spacing: other generators'
// pieces (the VarULE derive, the offset constants, the printer) are spliced
// in, and how they space their punctuation is theirs to choose.
std::string squeeze(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

struct Expansion {
    test::Source source;
    TokenStream out;
    std::string text;  // normalised, squeezed
};

Expansion expand(const std::string& rust, const char* ule_name = "FooULE") {
    Expansion e{test::lex_source(rust), {}, {}};
    auto item = parse_item(e.source.tokens);
    if (!item) {
        ADD_FAILURE() << "item did not parse: " << item.error().message;
        return e;
    }
    e.out = make_varule_impl(TokenTree::ident(ule_name), std::move(item).value());
    e.text = squeeze(norm(e.out));
    return e;
}

bool contains(const std::string& text, const std::string& rust) {
    return text.find(squeeze(rust)) != std::string::npos;
}

std::size_t occurrences(const std::string& text, const std::string& rust) {
    const std::string piece = squeeze(rust);
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The position of each piece in `text`, which must appear in this order.
void expect_in_order(const std::string& text, const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const auto& piece : pieces) {
        auto found = text.find(squeeze(piece), at);
        ASSERT_NE(found, std::string::npos)
            << "missing, or out of order: `" << piece << "`\nin: " << text;
        at = found + 1;
    }
}

bool defines_a_struct(const TokenStream& out) {
    for (const auto& tt : out) {
        if (tt.is_ident("struct")) return true;
    }
    return false;
}

// ---- checks --------------------------------------------------------------

struct Rejection {
    const char* source;
    std::string message;
    const char* at;  // the text the error must cover (first occurrence)
};

class MakeVaruleRejects : public testing::TestWithParam<Rejection> {};

TEST_P(MakeVaruleRejects, WithItsMessageAtItsSpanAndNothingElse) {
    const Rejection& row = GetParam();
    auto e = expand(row.source);
    auto diagnostic = test::find_compile_error(e.out, e.source.spans);
    ASSERT_TRUE(diagnostic.has_value()) << e.text;
    EXPECT_EQ(diagnostic->message, row.message);
    EXPECT_EQ(diagnostic->range, test::range_of(row.source, row.at));
    // The error replaces the item: the struct is gone from the compilation.
    EXPECT_FALSE(defines_a_struct(e.out)) << e.text;
}

const std::string kGenerics =
    "#[make_varule] must be applied to a struct without any type or const parameters and at most one "
    "lifetime";
const std::string kBounds = "#[make_varule] must be applied to a struct without lifetime bounds";
const std::string kNotStruct = "#[make_varule] must be applied to a struct";
const std::string kEmpty = "#[make_varule] must be applied to a struct with at least one field";
const std::string kTupleEnd =
    "#[make_varule] requires its unsized fields to be at the end for tuple structs";

INSTANTIATE_TEST_SUITE_P(
    InCheckOrder, MakeVaruleRejects,
    testing::Values(
        Rejection{"struct Foo<'a, 'b> { a: &'a str, b: &'b str }", kGenerics, "<'a, 'b>"},
        Rejection{"struct Foo<T> { a: String, t: T }", kGenerics, "<T>"},
        Rejection{"struct Foo<const N: usize> { a: String }", kGenerics, "<const N: usize>"},
        Rejection{"struct Foo<'a, T> { a: &'a str, t: T }", kGenerics, "<'a, T>"},
        // Generics are looked at before the helper attributes.
        Rejection{"#[kestrow::bogus] struct Foo<'a, 'b> { a: &'a str }", kGenerics, "<'a, 'b>"},
        Rejection{"#[kestrow::derive(Clone)] struct Foo { a: String }",
                  "Found unknown derive attribute for #[make_varule]: #[kestrow::derive(Clone)]",
                  "Clone"},
        Rejection{
            "#[kestrow::skip_derive(Hash)] struct Foo { a: String }",
            "Found unknown derive attribute for #[make_varule]: #[kestrow::skip_derive(Hash)]",
            "Hash"},
        // Helper attributes are looked at before the kind of item.
        Rejection{
            "#[kestrow::varule(X)] enum Foo { A }",
            "Found unknown or duplicate attribute for #[make_varule]"
            "\n= note: the attributes of #[make_varule] are `#[kestrow::derive(..)]`, `#[kestrow::skip_derive(..)]` and `#[kestrow::format(..)]`",
            "#[kestrow::varule(X)]"},
        Rejection{"#[kestrow::format(A)] #[kestrow::format(B)] struct Foo { a: String, b: String }",
                  "Can only specify a single VarKestRowFormat via #[kestrow::format(..)]",
                  "#[kestrow::format(B)]"},
        Rejection{"struct Foo<'a: 'static> { a: &'a str }", kBounds, "<'a: 'static>"},
        Rejection{"struct Foo<'a:> { a: &'a str }", kBounds, "<'a:>"},
        Rejection{"enum Foo { A(String) }", kNotStruct, "enum Foo { A(String) }"},
        Rejection{"pub union Foo { a: u32 }", kNotStruct, "pub union Foo { a: u32 }"},
        Rejection{"struct Foo;", kEmpty, "struct Foo;"},
        Rejection{"struct Foo {}", kEmpty, "struct Foo {}"},
        Rejection{"#[derive(Debug)] struct Foo();", kEmpty, "#[derive(Debug)] struct Foo();"},
        Rejection{"struct Foo { #[kestrow::varule(A, B)] a: Bar }",
                  "Found multiple #[kestrow::varule()] on one field", "B"},
        Rejection{"struct Foo { a: String, #[kestrow::other] b: u32 }",
                  "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported",
                  "#[kestrow::other]"},
        Rejection{"struct Foo { #[kestrow::varule] a: Bar }",
                  "#[kestrow::varule(..)] takes in a comma separated list of identifiers",
                  "#[kestrow::varule]"},
        // No variable-size field: the last field says why it is not one.
        Rejection{
            "struct Foo { a: u32 }",
            "Can only automatically detect corresponding VarULE types for path types that are Cow, "
            "KestRow, VarKestRow, Box, String, or Vec",
            "a: u32"},
        Rejection{
            "struct Foo { a: String2, b: (u8, char) }",
            "Can only automatically detect corresponding VarULE types for path and reference types",
            "b: (u8, char)"},
        Rejection{
            "struct Foo(u32, std::string::String);",
            "Can only automatically detect corresponding VarULE types for path types with a single path "
            "segment\n= help: add `use std::string::String;` and write the type as `String`",
            "std::string::String"},
        // A recognised type written from its crate, wherever it stands: the
        // classifier's message at it, and how to name it.
        Rejection{"struct Foo<'a> { name: std::borrow::Cow<'a, str>, nick: Cow<'a, str> }",
                  "Can only automatically detect corresponding VarULE types for path types with "
                  "a single path segment\n= help: add `use std::borrow::Cow;` and write the type "
                  "as `Cow<..>`",
                  "name: std::borrow::Cow<'a, str>"},
        Rejection{"struct Foo<'a> { id: u8, name: Option<std::borrow::Cow<'a, str>> }",
                  "Can only automatically detect corresponding VarULE types for path types with "
                  "a single path segment\n= help: add `use std::borrow::Cow;` and write the type "
                  "as `Cow<..>`",
                  "name: Option<std::borrow::Cow<'a, str>>"},
        Rejection{"struct Foo<'a> { a: u8, row: ::kestrow::KestRow<'a, u32> }",
                  "Can only automatically detect corresponding VarULE types for path types with "
                  "a single path segment\n= help: add `use ::kestrow::KestRow;` and write the "
                  "type as `KestRow<..>`",
                  "row: ::kestrow::KestRow<'a, u32>"},
        // Maps: the standard library's have no stored form, wherever they
        // stand; a `KestMap` needs its lifetime and two types.
        Rejection{"struct Foo<'a> { name: Cow<'a, str>, tags: HashMap<String, u32> }",
                  "`HashMap` has no stored form: store a map as `KestMap<'a, K, V>` (`use "
                  "kestrow::maps::KestMap;`), which is validated once and read in place",
                  "HashMap<String, u32>"},
        Rejection{"struct Foo { by_id: std::collections::BTreeMap<u32, String> }",
                  "`BTreeMap` has no stored form: store a map as `KestMap<'a, K, V>` (`use "
                  "kestrow::maps::KestMap;`), which is validated once and read in place",
                  "std::collections::BTreeMap<u32, String>"},
        Rejection{"struct Foo<'a> { name: Cow<'a, str>, by_id: KestMap<u32, str> }",
                  "a `KestMap` field takes a lifetime and the key and value types, `KestMap<'a, K, "
                  "V>`; for containers of other index formats, name its stored type "
                  "(`kestrow::maps::KestMapULE<K, V, KS, VS>`) with `#[kestrow::varule(..)]`",
                  "KestMap<u32, str>"},
        // A slice of plain values that have an unaligned form other than
        // themselves, in any of the kinds that store `[T]`.
        Rejection{"struct Foo { id: u8, samples: Vec<u32> }",
                  "a slice stores `u32` as written, and `u32` is not an unaligned (`ULE`) type: "
                  "write `KestRow<'a, u32>` to store the values converted, or "
                  "`kestrow::ule::U32ULE` in place of `u32`",
                  "u32"},
        Rejection{"struct Foo { id: u8, samples: Option<Vec<u32>> }",
                  "a slice stores `u32` as written, and `u32` is not an unaligned (`ULE`) type: "
                  "write `KestRow<'a, u32>` to store the values converted, or "
                  "`kestrow::ule::U32ULE` in place of `u32`",
                  "u32"},
        Rejection{"struct Foo<'a> { a: String, c: &'a [char] }",
                  "a slice stores `char` as written, and `char` is not an unaligned (`ULE`) type: "
                  "write `KestRow<'a, char>` to store the values converted, or "
                  "`kestrow::ule::CharULE` in place of `char`",
                  "char"},
        Rejection{"struct Foo<'a>(u8, Cow<'a, [i64]>);",
                  "a slice stores `i64` as written, and `i64` is not an unaligned (`ULE`) type: "
                  "write `KestRow<'a, i64>` to store the values converted, or "
                  "`kestrow::ule::I64ULE` in place of `i64`",
                  "i64"},
        // A raw identifier is the same primitive.
        Rejection{"struct Foo { id: u8, samples: Vec<r#u32> }",
                  "a slice stores `u32` as written, and `u32` is not an unaligned (`ULE`) type: "
                  "write `KestRow<'a, u32>` to store the values converted, or "
                  "`kestrow::ule::U32ULE` in place of `u32`",
                  "r#u32"},
        Rejection{"struct Foo(String, u32);", kTupleEnd, "String"},
        Rejection{"struct Foo<'a>(u8, &'a str, u32, Vec<u8>);", kTupleEnd, "&'a str"}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.source); });

// Element types the tokens cannot judge, and paths from other crates, are left
// to the compiler.
TEST(MakeVarule, AcceptsElementsAndPathsItCannotJudge) {
    for (const char* source :
         {"struct Foo { a: Vec<u8>, b: Box<[bool]>, c: Vec<Point>, d: Vec<kestrow::ule::U32ULE> }",
          "struct Foo { a: Vec<usize>, b: Vec<::u32>, c: Vec<[u32; 2]> }",
          "struct Foo { a: my::Vec<u32>, b: String }",
          "struct Foo<'a> { #[kestrow::varule(Named)] a: std::borrow::Cow<'a, str> }"}) {
        auto e = expand(source);
        auto diagnostic = test::find_compile_error(e.out, e.source.spans);
        EXPECT_FALSE(diagnostic.has_value()) << source << ": " << diagnostic->message;
    }
}

// Serialisation of the companion reads it back by borrowing: an owned field
// is reported at its type, ahead of the compiler's error at the struct, with
// everything else the companion needs, so that the rest of the output stays.
TEST(MakeVarule, SerializeOfAnOwnedFieldIsReportedAtTheField) {
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"#[kestrow::skip_derive(Ord)] #[kestrow::derive(Serialize, Deserialize)] "
         "struct Foo { id: u16, label: String }",
         "this field owns its data and cannot borrow it from the companion's bytes, which "
         "`Serialize` needs: store it as `Cow<'a, str>`, `Cow<'a, [T]>`, `KestRow<'a, T>` or "
         "`VarKestRow<'a, T>`, or leave out `Serialize` from `#[kestrow::derive(..)]`"},
        {"#[kestrow::derive(Serialize, Debug)] struct Foo { id: u16, label: String }",
         "this field owns its data and cannot borrow it from the companion's bytes, which its "
         "ordering, `Debug` and `Serialize` need: store it as `Cow<'a, str>`, `Cow<'a, [T]>`, "
         "`KestRow<'a, T>` or `VarKestRow<'a, T>`, or leave out the ordering with "
         "`#[kestrow::skip_derive(Ord)]`, `Debug` and `Serialize` from `#[kestrow::derive(..)]`"},
    };
    for (const auto& c : cases) {
        auto e = expand(c.source);
        auto diagnostic = test::find_compile_error(e.out, e.source.spans);
        ASSERT_TRUE(diagnostic.has_value()) << c.source;
        EXPECT_EQ(diagnostic->message, c.message);
        EXPECT_EQ(diagnostic->range, test::range_of(c.source, "String"));
        EXPECT_TRUE(defines_a_struct(e.out)) << e.text;
        EXPECT_TRUE(
            contains(e.text, "impl ::kestrow::__kestrow_internal_reexport::serde::Serialize"))
            << e.text;
    }
    // Borrowed fields, or no Serialize: nothing to say.
    for (const char* source :
         {"#[kestrow::derive(Serialize)] struct Foo<'a> { id: u16, label: Cow<'a, str> }",
          "#[kestrow::skip_derive(Ord)] #[kestrow::derive(Deserialize, Hash)] "
          "struct Foo { id: u16, label: String }"}) {
        auto e = expand(source);
        EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << source;
    }
}

// Fixed-size fields and slice elements of types the tokens cannot judge get
// a check each, right after the struct, at the type as written; the
// companion and every impl naming it are bounded on what it stores them as,
// so that a type of the wrong kind is reported at its check alone.
TEST(MakeVarule, OtherTypesAreCheckedFirstAndBoundEverywhere) {
    const std::string source =
        "#[kestrow::derive(Debug, Hash, Serialize, Deserialize, Lazy)] "
        "struct Foo<'a> { a: u32, colour: Colour, points: Cow<'a, [Point]>, name: &'a str }";
    auto e = expand(source);
    ASSERT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    auto items = test::split_items(e.out);
    auto heads = test::item_heads(e.out);
    ASSERT_GE(items.size(), 5u);
    // Each check (of `Colour`, then of `Point`) is a use of the type as the
    // user wrote it, where the compiler reports a bound it misses; the paths
    // around it are the macro's own, which resolve in its edition.
    auto spans_of = [](const TokenStream& ts, auto& self, std::vector<SpanId>& out) -> void {
        for (const auto& tt : ts) {
            out.push_back(tt.span);
            if (tt.is_group()) self(tt.stream, self, out);
        }
    };
    std::vector<SpanId> written;
    spans_of(e.source.tokens, spans_of, written);
    for (std::size_t i : {1u, 3u}) {
        SCOPED_TRACE(heads[i]);
        EXPECT_EQ(squeeze(heads[i]), squeeze("const _: () =")) << e.text;
        std::vector<SpanId> used;
        spans_of(items[i], spans_of, used);
        std::vector<SpanId> users;
        for (SpanId span : used) {
            if (span != kCallSite) users.push_back(span);
        }
        ASSERT_EQ(users.size(), 1u);  // the type's one token
        EXPECT_TRUE(std::find(written.begin(), written.end(), users[0]) != written.end());
    }

    int bounded = 0;
    for (std::size_t i = 4; i < heads.size(); ++i) {
        if (heads[i].empty()) continue;
        SCOPED_TRACE(heads[i]);
        const std::string head = squeeze(heads[i]);
        if (head == squeeze("const _: () =")) {
            // The lazy view: its struct and each of its three impls are bound.
            const std::string view = squeeze(norm(items[i]));
            EXPECT_TRUE(contains(view, "__KestrowLazy")) << view;
            EXPECT_EQ(occurrences(view, "for<'__kestrow> Colour: ::kestrow::ule::AsULE,"), 4u);
            EXPECT_EQ(occurrences(view, "for<'__kestrow> Point: ::kestrow::ule::ULE,"), 4u);
            continue;
        }
        EXPECT_TRUE(contains(head, "for<'__kestrow> Colour: ::kestrow::ule::AsULE,"));
        EXPECT_TRUE(contains(head, "for<'__kestrow> Point: ::kestrow::ule::ULE,"));
        EXPECT_FALSE(contains(head, "u32: kestrow"));
        ++bounded;
    }
    // The companion, its getters, the two encoders, KestFrom, From, its
    // layout, VarULE, PartialOrd, Ord, PartialEq, Eq, KestMapKV, Serialize,
    // the two Deserialize, Debug, ToOwned and Hash.
    EXPECT_EQ(bounded, 19) << e.text;

    auto plain = expand("struct Foo { a: u32, b: Vec<u8>, c: char }");
    EXPECT_FALSE(contains(plain.text, "'__kestrow")) << plain.text;
    EXPECT_FALSE(contains(plain.text, "const _: () = { let")) << plain.text;
}

TEST(MakeVarule, FieldErrorsComeAfterTheEmptinessCheckButBeforeClassification) {
    // A bad field attribute wins over a struct with no variable-size field.
    auto e = expand("struct Foo { a: u32, #[kestrow::nope] b: u32 }");
    auto d = test::find_compile_error(e.out, e.source.spans);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->message,
              "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported");
}

// ---- the companion and the order of the output -----------------------------

TEST(MakeVarule, WorkedExampleInOutputOrder) {
    auto e = expand("pub struct Foo<'a> { pub a: u32, pub name: Cow<'a, str> }");
    EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    expect_in_order(
        e.text,
        {"pub struct Foo<'a> { pub a: u32, pub name: Cow<'a, str> }",
         "pub struct FooULE { pub a: <u32 as ::kestrow::ule::AsULE>::ULE, pub name: str }",
         "unsafe impl < 'a > ::kestrow::ule::EncodeAsVarULE < FooULE > for Foo < 'a >",
         "unsafe impl < 'a > ::kestrow::ule::EncodeAsVarULE < FooULE > for & '_ Foo < 'a >",
         "impl < 'a > :: kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , FooULE > for Foo < 'a >",
         "impl < 'a > ::core::convert::From < & 'a FooULE > for Foo < 'a >",
         "unsafe impl ::kestrow::__kestrow_internal_reexport::VarRecord for FooULE",
         "unsafe impl ::kestrow::ule::VarULE for FooULE", "impl ::core::cmp::PartialOrd for FooULE",
         "impl ::core::cmp::Ord for FooULE", "impl ::core::cmp::PartialEq for FooULE",
         "impl ::core::cmp::Eq for FooULE", "impl<'a> ::kestrow::maps::KestMapKV<'a> for FooULE",
         "impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE"});
    // One field: the tail is validated by its own type, no getters.
    EXPECT_FALSE(contains(e.text, "impl FooULE {"));
    EXPECT_FALSE(contains(e.text, "MultiFieldsULE"));
    EXPECT_TRUE(contains(e.text, "type Tail = str;")) << e.text;
}

// The lazy view is written only for a companion that asks for it, under a
// name that none of the user's types has.
TEST(MakeVarule, LazyViewOnlyWhenAskedAndNamedApartFromTheUsersTypes) {
    EXPECT_FALSE(contains(expand("struct Foo { a: u32, b: String }").text, "OpenLazy"));
    struct Case {
        const char* source;
        const char* view;
    };
    const Case cases[] = {
        {"#[kestrow::derive(Lazy)] struct Foo { a: u32, b: String }", "__KestrowLazy"},
        {"#[kestrow::derive(Lazy)] struct Foo { a: __KestrowLazy, b: Vec<__KestrowLazy_1> }",
         "__KestrowLazy_2"},
    };
    for (const auto& c : cases) {
        auto e = expand(c.source);
        SCOPED_TRACE(e.text);
        EXPECT_TRUE(contains(e.text, std::string("type Lazy<'a> = ") + c.view + "<'a>;"));
        EXPECT_EQ(contains(e.text, "LazyFixed<'a, __KestrowLazy>"),
                  std::string(c.view) != "__KestrowLazy");
    }
}

// Each variable-size field's getter returns the view of its kind: a lazy list,
// a lazy map, or the field validated whole, an optional list among them (its
// bytes are an option's, not a list's).
TEST(MakeVarule, LazyGettersReturnTheViewOfTheirFieldsKind) {
    auto e = expand(
        "#[kestrow::derive(Lazy)] struct Foo<'a> { a: VarKestRow<'a, str>, b: KestMap<'a, u32, "
        "str>, c: Option<VarKestRow<'a, str>>, d: KestRow<'a, u16> }");
    SCOPED_TRACE(e.text);
    const char* getters[] = {
        "pubfna(&self)->::kestrow::ule::LazyRead<::kestrow::vecs::LazyVarKestSlice<'a,str>>",
        "pubfnb(&self)->::kestrow::ule::LazyRead<::kestrow::ule::Lazy<'a,::kestrow::maps::"
        "KestMapULE<u32,str>>>",
        "pubfnc(&self)->::kestrow::ule::LazyRead<&'a::kestrow::ule::OptionVarULE<::kestrow::"
        "VarKestSlice<str>>>",
        "pubfnd(&self)->::kestrow::ule::LazyRead<&'a::kestrow::KestSlice<u16>>",
    };
    for (const char* getter : getters) EXPECT_TRUE(contains(e.text, getter)) << getter;
}

struct GoldenCase {
    const char* name;  // data/make_varule/<name>.rs
    const char* source;
};

class MakeVaruleGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(MakeVaruleGolden, MatchesItsFile) {
    auto e = expand(GetParam().source);
    EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    test::expect_golden(test::golden_expansion("#[make_varule(FooULE)]", GetParam().source, e.out),
                        std::string("make_varule/") + GetParam().name + ".rs");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MakeVaruleGolden,
    testing::Values(
        GoldenCase{"borrowed_tail", "pub struct Foo<'a> { pub a: u32, pub name: Cow<'a, str> }"},
        GoldenCase{"tail_written_first", "struct Foo { s: String, n: u32 }"},
        GoldenCase{"tail_alone", "pub(crate) struct Foo { pub(crate) name: String }"},
        GoldenCase{"borrowed_tail_alone", "struct Foo<'a> { c: &'a str }"},
        GoldenCase{"fixed_fields_then_tail", "struct Foo { a: u32, b: char, c: String }"},
        GoldenCase{"two_tails", "struct Foo { a: String, b: Vec<u8> }"},
        GoldenCase{
            "two_tails_wide_index",
            "#[kestrow::format(kestrow::vecs::Index32)] struct Foo { a: String, b: String }"},
        GoldenCase{"tuple_slice_tail", "pub struct Foo(pub u32, char, pub Box<[U16ULE]>);"},
        GoldenCase{"tuple_two_tails", "struct Foo(u8, String, Vec<u8>);"},
        GoldenCase{"tuple_borrowed_tail", "struct Foo<'a>(u32, &'a str);"},
        GoldenCase{"own_varule_type", "struct Foo<'a> { #[kestrow::varule(MyULE)] c: MyType<'a> }"},
        GoldenCase{"option_tail_alone",
                   "struct Foo<'a> { a: Option<u32>, name: Option<Cow<'a, str>> }"},
        GoldenCase{"option_tails",
                   "struct Foo<'a> { a: Option<KestRow<'a, u16>>, #[kestrow::varule(MyULE)] b: "
                   "Option<MyType<'a>> }"},
        GoldenCase{"lazy_view",
                   "#[kestrow::derive(Lazy)] pub struct Foo<'a> { pub a: u32, b: char, "
                   "c: Cow<'a, str>, pub d: VarKestRow<'a, PlaceULE> }"},
        GoldenCase{"lazy_view_one_tail",
                   "#[kestrow::derive(Lazy)] pub struct Foo<'a> { pub a: u32, c: &'a str }"},
        GoldenCase{
            "every_optional_impl",
            "#[kestrow::derive(Hash, Debug, Serialize, Deserialize)] struct Foo<'a> { a: &'a str }"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The companion struct of an expansion, parsed back.
Item companion_of(const TokenStream& out) {
    for (const auto& piece : test::split_items(out)) {
        bool is_companion = false;
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            if (piece[i].is_ident("struct") && piece[i + 1].is_ident("FooULE")) is_companion = true;
        }
        if (!is_companion) continue;
        auto item = parse_item(piece);
        if (!item) break;
        return std::move(item).value();
    }
    ADD_FAILURE() << "no companion in the output";
    return Item{};
}

struct CompanionCase {
    const char* source;
    const char* repr;
    const char* fields;  // the companion's fields: visibility, name (if any) and type
};

class MakeVaruleCompanion : public testing::TestWithParam<CompanionCase> {};

TEST_P(MakeVaruleCompanion, StoresFixedFieldsFirstThenTheTail) {
    auto e = expand(GetParam().source);
    Item companion = companion_of(e.out);
    ASSERT_FALSE(companion.attrs.empty());
    EXPECT_EQ(squeeze(norm(companion.attrs.front().tokens)), squeeze(GetParam().repr));
    std::string fields;
    for (const Field& field : companion.fields.list) {
        EXPECT_TRUE(field.attrs.empty()) << norm(field.to_tokens());
        if (!fields.empty()) fields += " , ";
        fields += norm(field.to_tokens());
    }
    EXPECT_EQ(squeeze(fields), squeeze(norm(GetParam().fields)));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MakeVaruleCompanion,
    testing::Values(
        // Named fields may put the variable-size field first; it still goes last.
        CompanionCase{"struct Foo { s: String, n: u32 }", "#[repr(C, packed)]",
                      "n: <u32 as ::kestrow::ule::AsULE>::ULE, s: str"},
        CompanionCase{"pub(crate) struct Foo { pub(crate) name: String }", "#[repr(transparent)]",
                      "pub(crate) name: str"},
        // The repr counts the user's fields, not the companion's.
        CompanionCase{
            "struct Foo { a: String, b: Vec<u8> }", "#[repr(C, packed)]",
            "unsized_fields: ::kestrow::ule::MultiFieldsULE::<2usize, ::kestrow::vecs::Index16>"},
        CompanionCase{
            "pub struct Foo(pub u32, char, pub Box<[U16ULE]>);", "#[repr(C, packed)]",
            "pub <u32 as ::kestrow::ule::AsULE>::ULE, <char as ::kestrow::ule::AsULE>::ULE, pub [U16ULE]"},
        CompanionCase{"struct Foo(u8, String, Vec<u8>);", "#[repr(C, packed)]",
                      "<u8 as ::kestrow::ule::AsULE>::ULE, "
                      "::kestrow::ule::MultiFieldsULE::<2usize, ::kestrow::vecs::Index16>"},
        CompanionCase{
            "#[kestrow::format(kestrow::vecs::Index32)] struct Foo { a: String, b: String }",
            "#[repr(C, packed)]",
            "unsized_fields: ::kestrow::ule::MultiFieldsULE::<2usize, kestrow::vecs::Index32>"},
        CompanionCase{"struct Foo { #[kestrow::varule(MyULE)] c: MyType }", "#[repr(transparent)]",
                      "c: MyULE"}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.source); });

TEST(MakeVarule, ReEmitsTheItemWithoutItsHelperAttributes) {
    auto e = expand(
        "/// Docs.\n#[kestrow::derive(Debug)] #[derive(Clone)] #[kestrow::skip_derive(Ord)]\n"
        "pub struct Foo<'a> { #[serde(borrow)] #[kestrow::varule(MyULE)] pub c: MyType<'a>, x: u8 }");
    std::string expected = squeeze((
        "#[doc = \" Docs.\"] #[derive(Clone)] pub struct Foo<'a> { #[serde(borrow)] pub c: MyType<'a>, x: u8 }"));
    EXPECT_EQ(e.text.rfind(expected, 0), 0u) << e.text;
    EXPECT_EQ(e.text.find("kestrow::derive"), std::string::npos);
    EXPECT_EQ(e.text.find("kestrow::varule"), std::string::npos);
    EXPECT_TRUE(contains(e.text, "pub c: MyULE"));
}

// What the user wrote of a field describes what stands for it in the
// companion: its field, or its getter when several fields share the tail.
TEST(MakeVarule, FieldDocsGoToTheCompanionsFieldsAndGetters) {
    struct Case {
        const char* item;
        std::vector<std::string> pieces;  // in this order
    };
    const std::string getter_a = "#[doc = \"Access the VarULE type behind the unsized `a` field\"]";
    const std::string getter_b = "#[doc = \"Access the VarULE type behind the unsized `b` field\"]";
    const Case cases[] = {
        {"pub struct Foo<'a> { /// The id.\n pub id: u32, /// The name.\n #[serde(borrow)] pub name: "
         "Cow<'a, str> }",
         {"pub struct FooULE { #[doc = \" The id.\"] pub id: <u32 as ::kestrow::ule::AsULE>::ULE,",
          "#[doc = \" The name.\"] pub name: str }"}},
        {"struct Foo { /// The a.\n /// Two lines.\n a: String, b: Vec<u8> }",
         {"struct FooULE { unsized_fields:",
          "#[doc = \" The a.\"] #[doc = \" Two lines.\"] #[doc = \"\"]" + getter_a + "pub fn a",
          "} " + getter_b + "pub fn b"}},
        {"struct Foo(/// The n.\n u8, /// The s.\n String);",
         {"struct FooULE(#[doc = \" The n.\"] <u8 as ::kestrow::ule::AsULE>::ULE, #[doc = \" The s.\"] "
          "str);"}},
    };
    for (const Case& c : cases) {
        auto e = expand(c.item);
        EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
        expect_in_order(e.text, c.pieces);
        // Other attributes stay on the user's field.
        EXPECT_EQ(e.text.find("serde", e.text.find("structFooULE")), std::string::npos) << e.text;
    }
}

TEST(MakeVarule, SeveralFieldsGetGettersAndTheMultiFieldValidator) {
    auto e = expand("struct Foo { a: String, b: Vec<u8> }");
    EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    expect_in_order(
        e.text,
        {"struct FooULE",
         "impl FooULE { # [ doc = \"Access the VarULE type behind the unsized `a` field\" ] pub fn a",
         "pub fn b < 'a >", "unsafe impl ::kestrow::ule::EncodeAsVarULE < FooULE > for Foo",
         "type Tail = ::kestrow::__kestrow_internal_reexport::InFields < "
         "::kestrow::ule::MultiFieldsULE :: < 2usize , ::kestrow::vecs::Index16 > , fn ( & str , & "
         "[ u8 ] , ) >;",
         "unsafe impl ::kestrow::ule::VarULE for FooULE",
         "::kestrow::__kestrow_internal_reexport::var_record::<Self>(bytes)"});
    // String and Vec cannot be lent out: no KestFrom, no From.
    EXPECT_FALSE(contains(e.text, "fn kest_from ("));
    EXPECT_FALSE(contains(e.text, "fn from ("));
}

// The runtime's checks and writes take up to twelve fields; more are written
// and checked one by one.
TEST(MakeVarule, ThirteenFieldsAreWrittenAndCheckedOneByOne) {
    std::string fields;
    for (int i = 0; i < 13; ++i) fields += "f" + std::to_string(i) + ": String, ";
    auto e = expand("struct Foo { " + fields + "}");
    EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    EXPECT_FALSE(contains(e.text, "var_fields")) << e.text;
    EXPECT_FALSE(contains(e.text, "write_var_fields")) << e.text;
    expect_in_order(e.text, {"multi . set_field_at :: < str , str > ( 0usize , value_0 ) ;",
                             "multi . set_field_at :: < str , str > ( 12usize , value_12 ) ;",
                             "let multi = ::kestrow::ule::MultiFieldsULE :: < 13usize",
                             "multi . validate_field :: < str > ( 0usize ) ? ;",
                             "multi . validate_field :: < str > ( 12usize ) ? ;"});
}

// ---- EncodeAsVarULE ------------------------------------------------------

// The body of the encoder method that starts with `head`, squeezed: up to the
// next method, or to the next impl for the last one.
std::string method_body(const Expansion& e, const std::string& head) {
    auto at = e.text.find(squeeze(head));
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << head << " in " << e.text;
        return "";
    }
    auto end = std::min(e.text.find(squeeze("fn encode_var_ule_"), at + 1),
                        e.text.find(squeeze("unsafe impl"), at));
    return e.text.substr(at, end - at);
}

const char* kLenHead = "fn encode_var_ule_len ( & self ) -> :: core :: primitive :: usize {";
const char* kWriteHead =
    "fn encode_var_ule_write ( & self , dst : & mut [ :: core :: primitive :: u8 ] ) {";

std::string write_body(const Expansion& e) { return method_body(e, kWriteHead); }

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(MakeVaruleEncodeImpl, WritesFixedFieldsInOrderThenTheTail) {
    struct Case {
        const char* source;
        std::vector<std::string> writes;  // the writes, in the order the encoder makes them
    };
    const Case cases[] = {
        {"struct Foo { a: u32, b: char, c: String }",
         {"write_var_record::<FooULE,_>(dst,", "to_unaligned(self.a)", "to_unaligned(self.b)",
          "&(value_2,)"}},
        {"struct Foo { s: String, n: u16 }", {"to_unaligned(self.n)", "&(value_0,)"}},
        {"struct Foo { s: String, a: u8, t: Vec<u8>, b: u16 }",
         {"to_unaligned(self.a)", "to_unaligned(self.b)", "&(value_0,value_2,)"}},
        {"struct Foo(u8, u16, String);",
         {"to_unaligned(self.0)", "to_unaligned(self.1)", "&(value_2,)"}},
    };
    for (const auto& c : cases) {
        auto e = expand(c.source);
        expect_in_order(write_body(e), c.writes);
    }
}

// A variable-size field's type may be the user's own, named like a standard
// one, with a `Deref` that answers differently each time: each method reads
// each such field once and takes both the length and the bytes from that one
// reference.
TEST(MakeVaruleEncodeImpl, EachMethodReadsEachVariableSizeFieldOnce) {
    struct Case {
        const char* source;
        std::vector<std::string> reads;
    };
    const Case cases[] = {
        {"struct Foo { a: u32, c: String }", {"&*self.c"}},
        {"struct Foo(u8, Vec<u8>);", {"&*self.1"}},
        {"struct Foo<'a> { a: Cow<'a, str>, b: KestRow<'a, u32>, c: VarKestRow<'a, str> }",
         {"&*self.a", "&*self.b", "&*self.c"}},
        {"struct Foo<'a> { s: Box<[u8]>, n: u16, r: &'a str }", {"&*self.s", "&*self.r"}},
        {"struct Foo<'a> { #[kestrow::varule(MyULE)] c: MyType<'a>, s: String }",
         {"&self.c", "&*self.s"}},
    };
    for (const auto& c : cases) {
        auto e = expand(c.source);
        for (const char* head : {kLenHead, kWriteHead}) {
            std::string body = method_body(e, head);
            for (const auto& read : c.reads) {
                EXPECT_EQ(count(body, read), 1u) << c.source << ": " << read << " in " << body;
            }
            // Nothing else reads them: no call back into the length.
            EXPECT_EQ(count(body, "encode_var_ule_len(self)"), 0u) << body;
        }
    }
}

// Both the value and a reference to it encode, the reference by delegating.
TEST(MakeVaruleEncodeImpl, ForTheValueAndForAReference) {
    auto e = expand("struct Foo<'a> { c: &'a str }");
    expect_in_order(
        e.text,
        {"unsafe impl < 'a > ::kestrow::ule::EncodeAsVarULE < FooULE > for Foo < 'a >",
         "unsafe impl < 'a > ::kestrow::ule::EncodeAsVarULE < FooULE > for & '_ Foo < 'a >",
         "< Foo < 'a > as ::kestrow::ule::EncodeAsVarULE < FooULE > > :: encode_var_ule_len ( * self )",
         "< Foo < 'a > as ::kestrow::ule::EncodeAsVarULE < FooULE > > :: encode_var_ule_write ( * self , dst )"});
}

// ---- KestFrom and From ---------------------------------------------------

// The heads of the conversions back to the user's type.
const char* kKestFromHead =
    "impl<'a> ::kestrow::__kestrow_internal_reexport::KestFrom<'a, T> for S<'a>";
const char* kFromHead = "impl<'a> ::core::convert::From<&'a T> for S<'a>";

std::vector<std::string> conversion_heads(const TokenStream& out) {
    std::vector<std::string> found;
    for (const auto& head : test::item_heads(out)) {
        if (squeeze(head) == squeeze(kKestFromHead) || squeeze(head) == squeeze(kFromHead)) {
            found.push_back(squeeze(head));
        }
    }
    return found;
}

TEST(MakeVaruleKestFrom, BorrowingTailsGetKestFromAndFromUnlessSkipped) {
    struct Case {
        const char* source;
        std::vector<std::string> heads;
    };
    const Case cases[] = {
        {"struct S<'a> { a: u32, b: Cow<'a, str> }", {squeeze(kKestFromHead), squeeze(kFromHead)}},
        {"struct S<'a>(u32, &'a str);", {squeeze(kKestFromHead), squeeze(kFromHead)}},
        {"#[kestrow::skip_derive(From)] struct S<'a> { a: u32, b: Cow<'a, str> }",
         {squeeze(kKestFromHead)}},
    };
    for (const auto& c : cases) {
        auto e = expand(c.source, "T");
        EXPECT_EQ(conversion_heads(e.out), c.heads) << c.source;
    }
}

// The conversion unaligns the fixed fields and borrows the tail from the
// companion, field by field.
TEST(MakeVaruleKestFrom, EachFieldFromItsOwnPart) {
    auto e = expand("struct S<'a> { a: u32, b: Cow<'a, str> }", "T");
    expect_in_order(e.text, {"fn kest_from ( other : & 'a T ) -> Self", "a :",
                             "from_unaligned ( other . a )", "b :", "kest_from ( & other . b )"});
}

TEST(MakeVaruleKestFrom, OwningFieldsGetNoConversionWithOrWithoutLifetime) {
    for (const char* source :
         {"struct S<'a> { a: &'a str, b: Vec<u8> }", "struct S { a: u8, b: String }"}) {
        auto e = expand(source, "T");
        EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << source;
        EXPECT_FALSE(contains(e.text, "fn kest_from (")) << source;
        EXPECT_FALSE(contains(e.text, "fn from (")) << source;
    }
}

TEST(MakeVaruleKestFrom, BorrowableWithoutLifetimeIsAnErrorInsideACompleteOutput) {
    const std::string source =
        "#[kestrow::skip_derive(From)] struct S { x: u8, #[kestrow::varule(V)] c: Mine }";
    auto e = expand(source, "T");
    auto d = test::find_compile_error(e.out, e.source.spans);
    ASSERT_TRUE(d.has_value()) << e.text;
    EXPECT_EQ(d->message, "Can only generate KestFrom impls for types with lifetimes");
    EXPECT_EQ(d->range, test::range_of(source, source));
    // The error stands where the conversions would, between encoder and VarULE.
    expect_in_order(
        e.text, {"struct S { x: u8, c: Mine }", "struct T", "EncodeAsVarULE < T > for & '_ S",
                 "compile_error", "unsafe impl ::kestrow::ule::VarULE for T", "PartialEq for T"});
}

// ---- optional implementations --------------------------------------------

// The impl heads, one per optional implementation.
const std::string kOrd = "impl ::core::cmp::PartialOrd for FooULE|impl ::core::cmp::Ord for FooULE";
const std::string kEq = "impl ::core::cmp::PartialEq for FooULE|impl ::core::cmp::Eq for FooULE";
const std::string kMapKV = "impl<'a> ::kestrow::maps::KestMapKV<'a> for FooULE";
const std::string kSerialize =
    "impl ::kestrow::__kestrow_internal_reexport::serde::Serialize for FooULE";
const std::string kDeserialize =
    "impl<'de> ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for "
    "::kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>|"
    "impl<'a, 'de: 'a> ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for &'a FooULE";
const std::string kDebug = "impl ::core::fmt::Debug for FooULE";
const std::string kToOwned =
    "impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE";
const std::string kHash = "impl ::core::hash::Hash for FooULE";

struct OptionalCase {
    const char* what;
    utils::KestRowAttrs attrs;
    std::string expected;
};

class MakeVaruleOptionalImpls : public testing::TestWithParam<OptionalCase> {};

TEST_P(MakeVaruleOptionalImpls, ExactlyTheAskedForImplsInOrder) {
    auto out = make_optional_impls(TokenTree::ident("Foo"), TokenTree::ident("FooULE"),
                                   GetParam().attrs, {});
    std::vector<std::string> expected;
    std::string heads = GetParam().expected;
    for (std::size_t start = 0; start <= heads.size();) {
        std::size_t end = heads.find('|', start);
        if (end == std::string::npos) end = heads.size();
        expected.push_back(squeeze(norm(heads.substr(start, end - start))));
        start = end + 1;
    }
    std::vector<std::string> actual;
    for (const auto& head : test::item_heads(out)) actual.push_back(squeeze(head));
    EXPECT_EQ(actual, expected);
}

utils::KestRowAttrs skip_all() {
    utils::KestRowAttrs a;
    a.skip_ord = a.skip_kest_map_kv = a.skip_to_owned = true;
    return a;
}

utils::KestRowAttrs derive_all() {
    utils::KestRowAttrs a;
    a.derive_serialize = a.derive_deserialize = a.derive_debug = a.derive_hash = true;
    return a;
}

utils::KestRowAttrs only_deserialize() {
    utils::KestRowAttrs a = skip_all();
    a.derive_deserialize = true;
    a.skip_from = true;  // not for this generator to look at
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    ByFlags, MakeVaruleOptionalImpls,
    testing::Values(OptionalCase{"defaults", {}, kOrd + "|" + kEq + "|" + kMapKV + "|" + kToOwned},
                    OptionalCase{"all skipped", skip_all(), kEq},
                    OptionalCase{"all derived", derive_all(),
                                 kOrd + "|" + kEq + "|" + kMapKV + "|" + kSerialize + "|" +
                                     kDeserialize + "|" + kDebug + "|" + kToOwned + "|" + kHash},
                    OptionalCase{"deserialize alone", only_deserialize(),
                                 kEq + "|" + kDeserialize}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST(MakeVarule, OptionalImplsFollowTheVarULEImpl) {
    auto e = expand(
        "#[kestrow::derive(Hash, Debug, Serialize, Deserialize)] #[kestrow::skip_derive(KestMapKV)] "
        "struct Foo<'a> { a: &'a str }");
    expect_in_order(e.text,
                    {"unsafe impl ::kestrow::ule::VarULE for FooULE", "PartialOrd for FooULE",
                     "PartialEq for FooULE", "Serialize for FooULE",
                     "Deserialize<'de> for "
                     "::kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>",
                     "Debug for FooULE", "ToOwned for FooULE", "Hash for FooULE"});
    EXPECT_FALSE(contains(e.text, "KestMapKV"));
}

}  // namespace
}  // namespace kestrow::make_varule

namespace kestrow::make_varule {
namespace {

// Fixed-size types get wrapped in `<T as AsULE>::ULE`, one level deeper, so a
// type near the parser's bound can fail to reparse inside the companion; that
// must be a compile error, never an exception.
TEST(MakeVarule, TypesAtTheNestingBoundGiveACompileError) {
    int reported = 0;
    for (int depth = kMaxNesting - 8; depth <= kMaxNesting + 1; ++depth) {
        std::string ty = "u8";
        for (int i = 0; i < depth; ++i) ty = "Option<" + ty + ">";
        auto source = test::lex_source("struct Foo { a: " + ty + ", s: String }");
        auto item = parse_item(source.tokens);
        if (!item) continue;
        TokenStream out;
        ASSERT_NO_THROW(out = make_varule_impl(TokenTree::ident("FooULE"), std::move(item).value()))
            << "depth " << depth;
        auto diagnostic = test::find_compile_error(out, source.spans);
        if (!diagnostic) continue;
        ++reported;
        EXPECT_FALSE(defines_a_struct(out)) << "depth " << depth;
    }
    EXPECT_GT(reported, 0) << "no depth reached the bound inside the companion";
}

}  // namespace
}  // namespace kestrow::make_varule
