/*
 * Lexes short pieces of Rust source, runs them through the parser's entry points and compares the
 * resulting nodes, printed tokens and error ranges with expected values. Much of it is
 * table-driven: a row holds source text with either a check callback or an expected message, and
 * one loop lexes, parses and asserts under a trace that names the row. Positions are compared as
 * "line:col-line:col" strings, so the span table made by lexing has to stay beside the parse
 * result. A few tests build token trees by hand instead, for invisible groups and for nesting past
 * the parser's limit.
 */
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow {
namespace {

using test::norm;
using test::range_of;

// "line:col-line:col" of an error's range in lexed source.
std::string range_text(const SpanTable& spans, SpanRange range) {
    auto pos = [](const SourcePos& p) {
        return std::to_string(p.line) + ":" + std::to_string(p.column);
    };
    // The range runs from the start of its first token to the end of its last, so a range over
    // several tokens covers all the text between them. The ids index the table, so a range means
    // something only with the table from the same lexing.
    return pos(spans[range.first].begin) + "-" + pos(spans[range.last].end);
}

// Keeps the lexed source next to the parse result, because the ranges inside an item or an error
// can be turned into positions only through source.spans.
struct Parsed {
    test::Source source;
    // Holds the item or the error. Tests assert which one it is before they dereference it or call
    // error().
    Result<Item> item;
};

// Makes no assertion itself, so the tests for valid input and those for errors can share it.
Parsed parse(std::string_view text) {
    auto source = test::lex_source(text);
    // Parsing has to come before the return below, which moves source away; after that move the
    // local tokens could no longer be relied on.
    auto item = parse_item(source.tokens);
    return {std::move(source), std::move(item)};
}

// Gives the normalized type of each field in declaration order, so a whole field list compares as
// one vector: `B(u8, T)` gives {"u8", "T"}.
std::vector<std::string> field_types(const Fields& fields) {
    std::vector<std::string> out;
    for (const Field& f : fields.list) out.push_back(norm(f.ty.tokens));
    return out;
}

using K = Type::Kind;
using GP = GenericParam::Kind;

// ---- Items: the model, and printing back from the parts ----

struct ItemCase {
    // Must parse as one item. When printed is null, it is also the text the item has to print back
    // to.
    const char* source;
    // What Item::to_tokens prints, when it differs from the source (the
    // printer writes no trailing comma).
    const char* printed;
    // Runs on the parsed item before it is printed, and takes it as const so that the print
    // comparison sees the parts as parsed.
    std::function<void(const Item&)> check;
};

// Each row is tested in two directions: check inspects the model, then to_tokens has to rebuild
// the item from that model.
TEST(ParseItem, ReadsItemFormsAndPrintsThemBack) {
    const ItemCase cases[] = {
        {"pub struct S { a: u8, pub(crate) b: u16 }", nullptr,
         [](const Item& item) {
             EXPECT_EQ(item.kind, Item::Kind::Struct);
             EXPECT_EQ(item.ident.text, "S");
             EXPECT_EQ(norm(item.vis.tokens), norm("pub"));
             ASSERT_EQ(item.fields.kind, Fields::Kind::Named);
             // A failed ASSERT returns from this lambda only. It guards the indexing below, and
             // the loop still goes on to the print comparison.
             ASSERT_EQ(item.fields.size(), 2u);
             // Visibility belongs to the field it is written on: `a` stays inherited although the
             // struct itself is `pub`.
             EXPECT_TRUE(item.fields.list[0].vis.is_inherited());
             EXPECT_EQ(item.fields.list[0].ident->text, "a");
             EXPECT_EQ(norm(item.fields.list[1].vis.tokens), norm("pub(crate)"));
             EXPECT_TRUE(item.generics.tokens.empty());
             // A struct with braces ends at its group, so there is no `;` to record.
             EXPECT_FALSE(item.semi);
         }},
        {"pub(in crate::a::b) struct Unit;", nullptr,
         [](const Item& item) {
             EXPECT_EQ(norm(item.vis.tokens), norm("pub(in crate::a::b)"));
             EXPECT_EQ(item.fields.kind, Fields::Kind::Unit);
             EXPECT_TRUE(item.fields.empty());
             ASSERT_TRUE(item.semi);
             // A unit struct has no field group, so its body is the `;` token itself, and semi is
             // set as well.
             EXPECT_TRUE(item.body.is_punct(';'));
         }},
        // After `pub` in a tuple field, a group is a restriction only when it
        // holds `crate`, `self`, `super` or `in path`; otherwise it is the type.
        {"pub(self) struct T(pub(super) u8, pub (u8, u16), pub (crate::X), pub(crate) (u8), pub(in a) A);",
         nullptr,
         [](const Item& item) {
             EXPECT_EQ(norm(item.vis.tokens), norm("pub(self)"));
             ASSERT_EQ(item.fields.kind, Fields::Kind::Tuple);
             ASSERT_EQ(item.fields.size(), 5u);
             const auto& f = item.fields.list;
             EXPECT_FALSE(f[0].is_named());
             EXPECT_EQ(norm(f[0].vis.tokens), norm("pub(super)"));
             EXPECT_EQ(norm(f[1].vis.tokens), norm("pub"));
             EXPECT_EQ(f[1].ty.kind, K::Tuple);
             EXPECT_EQ(norm(f[2].vis.tokens), norm("pub"));
             // `(crate::X)` begins with `crate` but does not hold that word alone, so it is read
             // as a parenthesized type. In a named field the same shape is an error, as
             // `pub(crate::x) a: u8` shows in the error table.
             ASSERT_EQ(f[2].ty.kind, K::Paren);
             EXPECT_EQ(norm(f[2].ty.elem->tokens), norm("crate::X"));
             EXPECT_EQ(norm(f[3].vis.tokens), norm("pub(crate)"));
             // Two groups follow this `pub`. The first is the restriction and the second the type,
             // which is Paren and not Tuple because one element without a comma makes no tuple.
             EXPECT_EQ(f[3].ty.kind, K::Paren);
             EXPECT_EQ(norm(f[4].vis.tokens), norm("pub(in a)"));
             // In a tuple struct the body is the parenthesized group and the `;` is kept apart in
             // semi, unlike the unit struct above.
             EXPECT_TRUE(item.body.is_group(Delimiter::Parenthesis));
             ASSERT_TRUE(item.semi);
         }},
        {"struct G<'a, 'b: 'a + 'static, 'c:, #[cfg(x)] T: Clone + ?Sized + for<'x> Fn(&'x u8) -> u8 + 'a = "
         "Vec<u8>, U, V:, const N: usize = 3, const M: u8 = { 1 + 2 }, const L: i8 = -1> "
         "where T: Copy, 'a: 'b, for<'x> &'x T: Into<u8>, Vec<T>: Clone { a: &'a T }",
         nullptr,
         [](const Item& item) {
             const auto& p = item.generics.params;
             ASSERT_EQ(p.size(), 9u);
             struct Want {
                 GP kind;
                 const char* name;
                 // Records that a colon was written, even with no bounds after it: `'c:` and `V:`
                 // expect true, while `'a` and `U` expect false.
                 bool has_colon;
             };
             // Listed in source order, so the indexes used further down follow from it: p[3] is
             // `T` and p[7] is `M`.
             const Want want[] = {{GP::Lifetime, "'a", false}, {GP::Lifetime, "'b", true},
                                  {GP::Lifetime, "'c", true},  {GP::Type, "T", true},
                                  {GP::Type, "U", false},      {GP::Type, "V", true},
                                  {GP::Const, "N", true},      {GP::Const, "M", true},
                                  {GP::Const, "L", true}};
             for (std::size_t i = 0; i < p.size(); ++i) {
                 EXPECT_EQ(p[i].kind, want[i].kind) << i;
                 EXPECT_EQ(norm(p[i].name), norm(want[i].name)) << i;
                 EXPECT_EQ(p[i].has_colon, want[i].has_colon) << i;
             }
             // The parameter's tokens take in its attribute, bounds and default. The `>` of `->`
             // inside the bound must not close the generic list, or the default `Vec<u8>` would be
             // cut off.
             EXPECT_EQ(
                 norm(p[3].tokens),
                 norm("#[cfg(x)] T: Clone + ?Sized + for<'x> Fn(&'x u8) -> u8 + 'a = Vec<u8>"));
             EXPECT_EQ(norm(p[7].tokens), norm("const M: u8 = { 1 + 2 }"));
             EXPECT_TRUE(item.generics.has(GP::Lifetime));
             EXPECT_TRUE(item.generics.has(GP::Const));
             // The clause is stored with its `where` keyword and stops before the field group. The
             // commas and angle brackets inside it do not end it early.
             EXPECT_EQ(norm(item.generics.where_clause),
                       norm("where T: Copy, 'a: 'b, for<'x> &'x T: Into<u8>, Vec<T>: Clone"));
             EXPECT_EQ(item.fields.list[0].ty.kind, K::Reference);
         }},
        {"/// Docs.\n#[derive(Debug)]\n#[repr(C, packed)]\n#[path::to = \"x\"]\n#[flag]\n"
         "struct D {\n    /// Field docs.\n    #[serde(default)] a: u8\n}",
         nullptr,
         [](const Item& item) {
             ASSERT_EQ(item.attrs.size(), 5u);
             // A `///` comment counts as an attribute of the form `doc = " Docs."`, which makes
             // five here. The space after the slashes is part of the string.
             EXPECT_EQ(norm(item.attrs[0].path.tokens), norm("doc"));
             EXPECT_EQ(item.attrs[0].args, Attribute::Args::NameValue);
             EXPECT_EQ(norm(item.attrs[0].args_tokens), norm("\" Docs.\""));
             EXPECT_EQ(item.attrs[2].args, Attribute::Args::Delimited);
             EXPECT_EQ(item.attrs[2].args_delimiter, Delimiter::Parenthesis);
             // For a delimited attribute args_tokens holds just the contents; the delimiter is
             // kept separately in args_delimiter.
             EXPECT_EQ(norm(item.attrs[2].args_tokens), norm("C, packed"));
             ASSERT_EQ(item.attrs[3].path.segments.size(), 2u);
             EXPECT_EQ(item.attrs[3].path.segments[1].ident.text, "to");
             EXPECT_EQ(item.attrs[3].args, Attribute::Args::NameValue);
             EXPECT_EQ(item.attrs[4].args, Attribute::Args::None);
             ASSERT_EQ(item.fields.size(), 1u);
             // The field's doc comment and its `#[serde(default)]` each count as one attribute.
             EXPECT_EQ(item.fields.list[0].attrs.size(), 2u);
         }},
        // A discriminant runs to the next comma outside groups, turbofish and
        // qualified-path brackets; a comparison does not open brackets.
        {"enum E<T> where T: Tr { A, B(u8, T), C { x: u8 } = 3, D = foo::<A, B>(1, 2), "
         "E = <T as Tr<X, Y>>::N, F = -1, G = 1 << 2, H = (1 < 2) as isize, I = x < y }",
         nullptr,
         [](const Item& item) {
             EXPECT_EQ(item.kind, Item::Kind::Enum);
             EXPECT_EQ(norm(item.generics.where_clause), norm("where T: Tr"));
             const auto& v = item.variants;
             // Variants A to I. Taking a comma inside `foo::<A, B>` or `<T as Tr<X, Y>>` as the
             // end of a discriminant would change this count or make the parse fail.
             ASSERT_EQ(v.size(), 9u);
             EXPECT_EQ(v[0].fields.kind, Fields::Kind::Unit);
             EXPECT_FALSE(v[0].discriminant);
             EXPECT_EQ(v[1].fields.kind, Fields::Kind::Tuple);
             EXPECT_EQ(field_types(v[1].fields), (std::vector<std::string>{"u8", "T"}));
             EXPECT_EQ(v[2].fields.kind, Fields::Kind::Named);
             // Expected discriminants by variant index, without the `=`. The loop skips the null
             // entries, so the absence of a discriminant is asserted separately, for the first
             // variant only.
             const char* want[] = {nullptr,
                                   nullptr,
                                   "3",
                                   "foo::<A, B>(1, 2)",
                                   "<T as Tr<X, Y>>::N",
                                   "-1",
                                   "1 << 2",
                                   "(1 < 2) as isize",
                                   "x < y"};
             for (std::size_t i = 0; i < v.size(); ++i) {
                 if (!want[i]) continue;
                 ASSERT_TRUE(v[i].discriminant) << i;
                 EXPECT_EQ(norm(*v[i].discriminant), norm(want[i])) << i;
             }
             EXPECT_TRUE(item.body.is_group(Delimiter::Brace));
         }},
        {"pub union U<T: Copy> where T: Sized { a: u8, b: core::mem::ManuallyDrop<T> }", nullptr,
         [](const Item& item) {
             EXPECT_EQ(item.kind, Item::Kind::Union);
             EXPECT_EQ(item.fields.kind, Fields::Kind::Named);
             EXPECT_EQ(field_types(item.fields),
                       (std::vector<std::string>{"u8", norm("core::mem::ManuallyDrop<T>")}));
         }},
        {"struct W<T>(T, Vec<T>) where T: Clone;", nullptr,
         [](const Item& item) {
             EXPECT_EQ(item.fields.kind, Fields::Kind::Tuple);
             // In a tuple struct the where clause comes after the field group, yet it is stored in
             // generics just as for the other forms.
             EXPECT_EQ(norm(item.generics.where_clause), norm("where T: Clone"));
             ASSERT_TRUE(item.semi);
         }},
        {"struct U<T> where T: Sized;", nullptr,
         [](const Item& item) {
             EXPECT_EQ(item.fields.kind, Fields::Kind::Unit);
             EXPECT_EQ(norm(item.generics.where_clause), norm("where T: Sized"));
         }},
        {"struct r#type { r#fn: u8, union: u8 }", nullptr,
         [](const Item& item) {
             // The `r#` prefix stays in the text, so the name prints back as a raw identifier and
             // not as the keyword.
             EXPECT_EQ(item.ident.text, "r#type");
             EXPECT_EQ(item.fields.list[0].ident->text, "r#fn");
             // `union` is a keyword only where an item starts, so it serves here as an ordinary
             // field name.
             EXPECT_EQ(item.fields.list[1].ident->text, "union");
         }},
        {"struct F { a: Vec<Vec<u8>>, b: <T as Iterator>::Item, c: fn(u8) -> u16, "
         "d: Box<dyn Fn(&str) -> bool + Send + 'static>, e: &'static [u8; 4], f: *const (), "
         "g: [u8], h: Option<<T as Tr>::X>, i: impl Tr, j: !, k: m!(x), l: HashMap<K, V, S>, "
         "m: _, n: (u8,), o: Tr + Send }",
         nullptr,
         [](const Item& item) {
             // Kinds for the fields `a` to `o`, in order. Field `l` shows that commas inside
             // generic arguments do not end a field, and `o` that bounds joined by `+` form a
             // trait object even without `dyn`.
             const K want[] = {K::Path,  K::Path,  K::BareFn, K::Path,      K::Reference,
                               K::Ptr,   K::Slice, K::Path,   K::ImplTrait, K::Never,
                               K::Macro, K::Path,  K::Infer,  K::Tuple,     K::TraitObject};
             ASSERT_EQ(item.fields.size(), std::size(want));
             for (std::size_t i = 0; i < std::size(want); ++i) {
                 EXPECT_EQ(item.fields.list[i].ty.kind, want[i])
                     << norm(item.fields.list[i].ty.tokens);
             }
             // `<T as Iterator>::Item` has the same Path kind as a plain path; the qualified flag
             // is what tells the two apart.
             EXPECT_TRUE(item.fields.list[1].ty.qualified);
         }},
        // Trailing commas are accepted and not printed back.
        {"struct S { a: u8, b: u16, }", "struct S { a: u8, b: u16 }",
         [](const Item& item) { EXPECT_EQ(item.fields.size(), 2u); }},
        {"enum E { A, B = 2, }", "enum E { A, B = 2 }",
         [](const Item& item) { EXPECT_EQ(item.variants.size(), 2u); }},
        {"struct T(u8,);", "struct T(u8);",
         [](const Item& item) { EXPECT_EQ(item.fields.size(), 1u); }},
        {"struct E {}", nullptr,
         [](const Item& item) {
             // Empty braces still give named fields, with a count of zero. Unit is kept for
             // structs that have no group at all.
             EXPECT_EQ(item.fields.kind, Fields::Kind::Named);
             EXPECT_TRUE(item.fields.empty());
         }},
        {"struct E<>();", nullptr,
         [](const Item& item) {
             EXPECT_EQ(item.fields.kind, Fields::Kind::Tuple);
             EXPECT_TRUE(item.generics.params.empty());
             // An empty list has no parameters, but its brackets are kept so that `<>` prints
             // back. A struct without any list has empty tokens instead, as the first row checks.
             EXPECT_EQ(norm(item.generics.tokens), norm("<>"));
         }},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.source);
        auto p = parse(c.source);
        // Unlike the assertions inside the lambdas, this one ends the whole test at the first row
        // that fails to parse, since both steps below need an item.
        ASSERT_TRUE(p.item) << p.item.error().message;
        c.check(*p.item);
        EXPECT_EQ(norm(p.item->to_tokens()), norm(c.printed ? c.printed : c.source));
    }
}

// Nodes keep their tokens exactly as written, spacing included, so that a
// re-emitted item prints as the user wrote it.
TEST(ParseItem, NodesKeepTheSpacingAsWritten) {
    // In `>>,` three punctuation tokens touch each other: the `>` that closes the inner list, the
    // `>` that closes the outer one, and the comma. Both `>` tokens are therefore Joint, although
    // each is the last token of its own node.
    auto p = parse("struct S { a: Vec<Vec<u8>>, b: u8 }");
    ASSERT_TRUE(p.item);
    const Type& ty = p.item->fields.list[0].ty;
    EXPECT_EQ(ty.tokens.back().spacing, Spacing::Joint);  // it was followed by `,`
    const auto& arg = ty.path.segments[0].generic_args[0];
    EXPECT_EQ(arg.type->tokens.back().spacing, Spacing::Joint);  // the first of `>>`
    // Only the separators the printer writes itself are new.
    EXPECT_EQ(norm(p.item->to_tokens()), norm("struct S { a: Vec<Vec<u8>>, b: u8 }"));
}

// Edits the parsed model and prints it again. Output that replayed the tokens originally read
// would bring the removed attributes, field and discriminant back.
TEST(ParseItem, PrintsFromTheCurrentParts) {
    auto p = parse("#[a] #[b] pub struct S<T> where T: X { #[h] #[k] x: u8, y: T }");
    ASSERT_TRUE(p.item);
    Item& item = *p.item;
    item.attrs.erase(item.attrs.begin());
    item.fields.list[0].attrs.erase(item.fields.list[0].attrs.begin());
    // Removing `y` has to remove the comma before it too, so the expected text ends with `x: u8`
    // and no separator.
    item.fields.list.pop_back();
    EXPECT_EQ(norm(item.to_tokens()), norm("#[b] pub struct S<T> where T: X { #[k] x: u8 }"));

    auto e = parse("enum E { #[x] A(u8) = 1, B }");
    ASSERT_TRUE(e.item);
    e.item->variants[0].attrs.clear();
    // Resetting the discriminant takes the `=` with it: `A(u8) = 1` prints as `A(u8)`.
    e.item->variants[0].discriminant.reset();
    EXPECT_EQ(norm(e.item->to_tokens()), norm("enum E { A(u8), B }"));
}

// Printing builds a new group around the fields or variants. It has to carry over the spans of the
// group that was parsed, or positions on the delimiters would be lost.
TEST(ParseItem, RebuiltGroupsKeepTheDelimiterSpans) {
    for (const char* src : {"struct S { a: u8 }", "struct S(u8);", "enum E { A }"}) {
        SCOPED_TRACE(src);
        auto p = parse(src);
        ASSERT_TRUE(p.item);
        const TokenStream printed = p.item->to_tokens();
        const TokenTree* group = nullptr;
        for (const TokenTree& tt : printed) {
            // Looks at the top level of the output only. In these three sources the body is the
            // one group there, so keeping the last match is enough.
            if (tt.is_group()) group = &tt;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->open, p.item->body.open);
        EXPECT_EQ(group->close, p.item->body.close);
        EXPECT_EQ(group->span, p.item->body.span);
        // Rules out an empty success: the comparisons above would also hold if both sides had just
        // the call site as their span.
        EXPECT_NE(group->open, kCallSite);
    }
}

TEST(ParseItem, SpansCoverNodesAsWritten) {
    const std::string src = "#[a] pub struct S {\n    #[doc = \"x\"] pub a: Vec<u8>,\n    b: u8\n}";
    auto p = parse(src);
    ASSERT_TRUE(p.item);
    const SpanTable& spans = p.source.spans;
    Item& item = *p.item;
    // A field's range starts at its first attribute and stops before the comma that separates it
    // from the next field.
    EXPECT_EQ(range_text(spans, item.fields.list[0].span),
              range_of(src, "#[doc = \"x\"] pub a: Vec<u8>"));
    EXPECT_EQ(range_text(spans, item.fields.list[1].span), range_of(src, "b: u8"));
    // The whole item is covered, from the `#` of its attribute to the closing brace on the last
    // line.
    EXPECT_EQ(range_text(spans, item.span()), range_of(src, src));
    // The item starts where its first remaining token is.
    item.attrs.clear();
    // The span is worked out from the parts the item has now. substr(5) drops `#[a] `, so the
    // range begins at `pub`.
    EXPECT_EQ(range_text(spans, item.span()), range_of(src, src.substr(5)));
    item.vis = {};
    // With the visibility gone as well, the range begins at `struct`: substr(9) drops `#[a] pub `.
    EXPECT_EQ(range_text(spans, item.span()), range_of(src, src.substr(9)));
    EXPECT_EQ(range_text(spans, item.generics.span()), "1:1-1:1");  // no list: the call site

    const std::string tuple = "struct T<'a>(&'a u8) where u8: Copy;";
    auto t = parse(tuple);
    ASSERT_TRUE(t.item);
    // For a tuple struct the range runs past the field group and the where clause to the closing
    // `;`.
    EXPECT_EQ(range_text(t.source.spans, t.item->span()), range_of(tuple, tuple));
    EXPECT_EQ(range_text(t.source.spans, t.item->generics.span()), range_of(tuple, "<'a>"));

    const std::string en = "enum E {\n    #[x] A(u8) = 3,\n    B { c: u8 }\n}";
    auto e = parse(en);
    ASSERT_TRUE(e.item);
    // A variant's range takes in its attribute and its discriminant, again without the comma.
    EXPECT_EQ(range_text(e.source.spans, e.item->variants[0].span), range_of(en, "#[x] A(u8) = 3"));
    EXPECT_EQ(range_text(e.source.spans, e.item->variants[1].span), range_of(en, "B { c: u8 }"));
    EXPECT_EQ(range_text(e.source.spans, e.item->span()), range_of(en, en));
}

// ---- Types ----

struct TypeCase {
    // Text of one complete type. The parsed node has to hold all of its tokens.
    const char* source;
    K kind;
    std::function<void(const Type&)> check;
};

TEST(ParseType, ReadsEveryTypeForm) {
    // Rows with nothing more to check still need a callable, because the loop calls check without
    // testing it and an empty std::function would throw.
    auto none = [](const Type&) {};
    const TypeCase cases[] = {
        {"a::B<C>", K::Path,
         [](const Type& t) {
             EXPECT_FALSE(t.path.leading_colon);
             ASSERT_EQ(t.path.segments.size(), 2u);
             EXPECT_EQ(t.path.segments[0].args, PathSegment::Args::None);
             EXPECT_EQ(t.path.segments[1].args, PathSegment::Args::AngleBracketed);
             // Generic arguments belong to the segment they follow, so this segment's tokens
             // include `<C>` but not the `::` before the name.
             EXPECT_EQ(norm(t.path.segments[1].tokens), norm("B<C>"));
         }},
        {"::std::vec::Vec<u8>", K::Path,
         [](const Type& t) {
             // The `::` in front is a flag and not an empty first segment, so three names give
             // three segments.
             EXPECT_TRUE(t.path.leading_colon);
             EXPECT_EQ(t.path.segments.size(), 3u);
         }},
        {"self::A", K::Path, none},
        {"Self", K::Path, none},
        {"super::super::A", K::Path, none},
        {"crate::A", K::Path, none},
        {"Vec::<u8>", K::Path,
         [](const Type& t) {
             // The `::` of a turbofish introduces arguments and no new segment, so `Vec::<u8>` has
             // one segment just like `Vec<u8>`.
             ASSERT_EQ(t.path.segments.size(), 1u);
             EXPECT_EQ(t.path.segments[0].generic_args.size(), 1u);
         }},
        {"Vec<Vec<u8>>", K::Path,
         [](const Type& t) {
             const auto& inner = t.path.segments[0].generic_args[0];
             ASSERT_TRUE(inner.type);
             EXPECT_EQ(norm(inner.type->tokens), norm("Vec<u8>"));
         }},
        {"A<B<C<D>>>", K::Path, none},
        {"X<<T as Tr>::Y>", K::Path,
         [](const Type& t) {
             // The `<<` has to be read as two brackets: the first opens the argument list, the
             // second a qualified path, which is the single argument.
             const auto& arg = t.path.segments[0].generic_args[0];
             ASSERT_TRUE(arg.type);
             EXPECT_TRUE(arg.type->qualified);
         }},
        {"<T as Trait>::Assoc", K::Path,
         [](const Type& t) {
             EXPECT_TRUE(t.qualified);
             ASSERT_TRUE(t.qself);
             EXPECT_EQ(norm(t.qself->tokens), "T");
             // The trait's segments and those after `>` are joined into one path, while the type
             // before `as` goes to qself. By the same rule `<Vec<T> as a::Tr<u8>>::X::Y<u8>` has
             // four segments: a, Tr, X and Y.
             ASSERT_EQ(t.path.segments.size(), 2u);
             EXPECT_EQ(t.path.segments[0].ident.text, "Trait");
             EXPECT_EQ(t.path.segments[1].ident.text, "Assoc");
         }},
        {"<T>::Assoc", K::Path,
         [](const Type& t) {
             EXPECT_TRUE(t.qualified);
             // Without `as` there are no trait segments to join, so the path holds just what
             // follows the bracket.
             ASSERT_EQ(t.path.segments.size(), 1u);
             EXPECT_EQ(t.path.segments[0].ident.text, "Assoc");
         }},
        {"<Vec<T> as a::Tr<u8>>::X::Y<u8>", K::Path,
         [](const Type& t) { EXPECT_EQ(t.path.segments.size(), 4u); }},
        {"&'a mut T", K::Reference,
         [](const Type& t) {
             EXPECT_EQ(norm(t.lifetime), norm("'a"));
             EXPECT_TRUE(t.is_mut);
             ASSERT_TRUE(t.elem);
             EXPECT_EQ(t.elem->kind, K::Path);
         }},
        {"&[u8]", K::Reference,
         [](const Type& t) {
             // An elided lifetime is an empty token list, not a made-up name.
             EXPECT_TRUE(t.lifetime.empty());
             EXPECT_FALSE(t.is_mut);
             EXPECT_EQ(t.elem->kind, K::Slice);
         }},
        {"&&str", K::Reference, [](const Type& t) { EXPECT_EQ(t.elem->kind, K::Reference); }},
        {"&dyn Tr", K::Reference, [](const Type& t) { EXPECT_EQ(t.elem->kind, K::TraitObject); }},
        {"*const T", K::Ptr, [](const Type& t) { EXPECT_FALSE(t.is_mut); }},
        {"*mut *const u8", K::Ptr,
         [](const Type& t) {
             // is_mut describes the outermost pointer only. The `*const` belongs to the inner type
             // reached through elem.
             EXPECT_TRUE(t.is_mut);
             EXPECT_EQ(t.elem->kind, K::Ptr);
         }},
        {"[T]", K::Slice, [](const Type& t) { EXPECT_EQ(norm(t.elem->tokens), "T"); }},
        {"[T; N * 2 + f(x, y)]", K::Array,
         [](const Type& t) { EXPECT_EQ(norm(t.elem->tokens), "T"); }},
        {"[[u8; 2]; 3]", K::Array, [](const Type& t) { EXPECT_EQ(t.elem->kind, K::Array); }},
        {"()", K::Tuple, none},
        {"(T,)", K::Tuple, none},
        {"(A, B)", K::Tuple, none},
        {"(T)", K::Paren, [](const Type& t) { EXPECT_EQ(norm(t.elem->tokens), "T"); }},
        {"(dyn A + Send)", K::Paren,
         [](const Type& t) { EXPECT_EQ(t.elem->kind, K::TraitObject); }},
        {"for<'a> unsafe extern \"C\" fn(x: u8, _: &'a u8, ...) -> R", K::BareFn, none},
        {"fn()", K::BareFn, none},
        {"extern fn(#[attr] u8) -> !", K::BareFn, none},
        {"unsafe fn(u8,) -> fn() -> u8", K::BareFn, none},
        {"dyn A + B + 'a", K::TraitObject, none},
        {"dyn for<'a> Fn(&'a u8) -> u8 + Send", K::TraitObject, none},
        {"dyn ?Sized", K::TraitObject, none},
        {"A + 'static", K::TraitObject, none},
        {"for<'a> Tr<'a>", K::TraitObject, none},
        {"impl A + B", K::ImplTrait, none},
        {"impl Iterator<Item = u8> + use<'a, T>", K::ImplTrait, none},
        {"!", K::Never, none},
        {"_", K::Infer, none},
        {"m!(...)", K::Macro, [](const Type& t) { EXPECT_EQ(norm(t.path.tokens), "m"); }},
        {"a::m![x, y]", K::Macro, none},
        {"m! { x }", K::Macro, none},
        {"Fn(A, B) -> C", K::Path,
         [](const Type& t) {
             // In the `Fn(A, B) -> C` form the return type is part of the segment's arguments, so
             // the segment's tokens run to the `C`.
             EXPECT_EQ(t.path.segments[0].args, PathSegment::Args::Parenthesized);
             EXPECT_EQ(norm(t.path.segments[0].tokens), norm("Fn(A, B) -> C"));
         }},
        {"Box<dyn Fn(u8) -> u8 + Send>", K::Path, none},
        {"r#dyn", K::Path, none},
        // A raw identifier is a name, never the keyword it spells.
        {"&r#mut", K::Reference,
         [](const Type& t) {
             EXPECT_FALSE(t.is_mut);
             ASSERT_NE(t.inner(), nullptr);
             EXPECT_EQ(norm(t.inner()->tokens), "r#mut");
         }},
        {"r#impl + Send", K::TraitObject, none},
        {"r#fn(u8)", K::Path, none},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.source);
        auto src = test::lex_source(c.source);
        auto ty = parse_type(src.tokens);
        ASSERT_TRUE(ty) << ty.error().message;
        EXPECT_EQ(ty->kind, c.kind);
        // Shows that the node kept each token of the source, closing brackets included, and not
        // merely that the kind was recognized.
        EXPECT_EQ(norm(ty->tokens), norm(c.source));
        c.check(*ty);
    }
}

// inner() answers for references, slices, arrays, pointers and parentheses, and plain_path() for
// unqualified paths. `<T as Tr>::X` gets neither although its kind is Path, and so does `m!()`
// although it has a path. Callers must expect null from both.
TEST(ParseType, KindCheckedAccessorsAnswerOnlyForTheirKinds) {
    const struct {
        const char* text;
        bool has_inner;
        bool has_plain_path;
    } cases[] = {
        {"&'a mut T", true, false},     {"[u8]", true, false},    {"[u8; 4]", true, false},
        {"*const T", true, false},      {"(T)", true, false},     {"a::B<C>", false, true},
        {"<T as Tr>::X", false, false}, {"(A, B)", false, false}, {"fn(u8)", false, false},
        {"dyn Tr", false, false},       {"!", false, false},      {"m!()", false, false},
    };
    for (const auto& c : cases) {
        auto ty = parse_type(lex_fixed(c.text));
        ASSERT_TRUE(ty) << c.text;
        EXPECT_EQ(ty->inner() != nullptr, c.has_inner) << c.text;
        EXPECT_EQ(ty->plain_path() != nullptr, c.has_plain_path) << c.text;
    }
}

TEST(ParseType, ClassifiesGenericArguments) {
    using A = GenericArgument::Kind;
    auto src = test::lex_source(
        "X<'a, T, 3, { N + 1 }, -1, true, Item = T, Item<'b> = Vec<u8>, N = 3, M = { 2 }, Item: Bound + 'a, "
        "Y<'c>: Copy, &'a u8, Vec<u8>, <T as Tr>::N>");
    auto ty = parse_type(src.tokens);
    ASSERT_TRUE(ty) << ty.error().message;
    const auto& args = ty->path.segments[0].generic_args;
    // In source order. A bare name such as `T` counts as a type, because syntax alone cannot tell
    // that it names a const; literals, `-1`, `true` and braced expressions are consts. For a
    // binding the right-hand side decides: `Item = T` is AssocType, `N = 3` is AssocConst.
    const std::vector<std::pair<A, const char*>> want = {
        {A::Lifetime, "'a"},
        {A::Type, "T"},
        {A::Const, "3"},
        {A::Const, "{ N + 1 }"},
        {A::Const, "-1"},
        {A::Const, "true"},
        {A::AssocType, "Item = T"},
        {A::AssocType, "Item<'b> = Vec<u8>"},
        {A::AssocConst, "N = 3"},
        {A::AssocConst, "M = { 2 }"},
        {A::Constraint, "Item: Bound + 'a"},
        {A::Constraint, "Y<'c>: Copy"},
        {A::Type, "&'a u8"},
        {A::Type, "Vec<u8>"},
        {A::Type, "<T as Tr>::N"},
    };
    ASSERT_EQ(args.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(args[i].kind, want[i].first) << i;
        EXPECT_EQ(norm(args[i].tokens), norm(want[i].second)) << i;
        // type is set for plain type arguments alone. `Item = T` also contains a type but leaves
        // the pointer null, so code that reads it has to look at the kind first.
        EXPECT_EQ(args[i].type != nullptr, want[i].first == A::Type) << i;
    }
}

// The lexer gives `>>`, `>=` and `>>=` as joint single characters; a
// generic list closes on the first `>` and leaves the rest to its caller.
TEST(ParseType, SplitsJointClosingBrackets) {
    // The first two put `=` directly after the closing brackets, giving `>=` and `>>=`; the last
    // two close two and three lists in a row.
    for (const char* src : {"Tr<Item<T>= X>", "Tr<Item<Vec<u8>>= X>", "A<B<C>>", "A<B<C<D>>>"}) {
        SCOPED_TRACE(src);
        auto lexed = test::lex_source(src);
        auto ty = parse_type(lexed.tokens);
        ASSERT_TRUE(ty) << ty.error().message;
        EXPECT_EQ(norm(ty->tokens), norm(src));
    }
    // Checks that the `=` really reached the argument parser. In `Item<Vec<u8>>= X` the first `>`
    // closes `Vec`, the second closes `Item`, and the `=` left over turns the argument into a
    // binding.
    auto lexed = test::lex_source("Tr<Item<Vec<u8>>= X>");
    auto ty = parse_type(lexed.tokens);
    ASSERT_TRUE(ty);
    const auto& arg = ty->path.segments[0].generic_args[0];
    EXPECT_EQ(arg.kind, GenericArgument::Kind::AssocType);
}

// ---- Macro fragments in invisible delimiters ----

TEST(ParseItem, LooksThroughInvisibleGroupsOfMacroFragments) {
    // Builds the shape in which Rust hands a captured macro fragment to a procedural macro: its
    // tokens inside a group whose delimiters are not visible.
    auto none_group = [](std::string_view text) {
        return TokenTree::group(Delimiter::None, test::lex_source(text).tokens);
    };
    // `$vis struct S { $(#[$meta])* a: $ty }` with vis empty, meta `doc = "x"`, ty `Vec<u8>`.
    TokenStream fields;
    append(fields, TokenTree::punct_token('#'));
    // The brackets hold nothing but one invisible group, so the attribute parser has to look
    // inside it to find the path and the value.
    append(fields, TokenTree::group(Delimiter::Bracket, {none_group("doc = \"x\"")}));
    append(fields, none_group("pub"));
    append(fields, test::lex_source("a :").tokens);
    append(fields, none_group("Vec<u8>"));
    TokenStream tokens;
    // A `$vis` that matched nothing still leaves an empty group in front. It has to be taken as
    // the visibility, or the parser would meet a group where it expects `struct`.
    append(tokens, none_group(""));
    append(tokens, test::lex_source("struct S").tokens);
    append(tokens, TokenTree::group(Delimiter::Brace, fields));

    auto item = parse_item(tokens);
    ASSERT_TRUE(item) << item.error().message;
    // The empty group itself is kept as the visibility, which is why there is one token although
    // no visibility was written.
    EXPECT_EQ(item->vis.tokens.size(), 1u);
    const Field& f = item->fields.list[0];
    ASSERT_EQ(f.attrs.size(), 1u);
    EXPECT_EQ(norm(f.attrs[0].path.tokens), "doc");
    EXPECT_EQ(f.attrs[0].args, Attribute::Args::NameValue);
    // The visibility keeps its invisible group, so the expected value has to be wrapped the same
    // way; a bare `pub` is not what is stored.
    EXPECT_EQ(norm(f.vis.tokens), norm(TokenStream{none_group("pub")}));
    // A wrapped type becomes a node of its own kind, Group, with the real type in elem. Code that
    // looks for a path has to step through it.
    ASSERT_EQ(f.ty.kind, K::Group);
    ASSERT_TRUE(f.ty.elem);
    EXPECT_EQ(f.ty.elem->kind, K::Path);
    EXPECT_EQ(norm(f.ty.elem->tokens), norm("Vec<u8>"));

    // Here the group is removed: the result is the literal token inside it.
    auto lit = parse_literal({none_group("7u8")});
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->text, "7u8");
}

// ---- Errors ----

struct ErrorCase {
    const char* source;
    // Compared in full, so a change to the parser's wording has to be repeated in these tables.
    const char* message;
    const char* at;  // the text the error covers (first occurrence)
};

void expect_item_errors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        auto p = parse(c.source);
        // Returns from this helper alone: a row that parses by mistake skips the rows after it.
        ASSERT_FALSE(p.item);
        EXPECT_EQ(p.item.error().message, c.message);
        // range_of takes the first occurrence, so the text a row names must not appear earlier in
        // its source.
        EXPECT_EQ(range_text(p.source.spans, p.item.error().span), range_of(c.source, c.at));
    }
}

// Input that ends too soon has no offending token, so the error covers the last token before the
// end: the `:` in `struct S { a: }`. If the group is empty there is no such token, and the group
// itself is covered, as with `[]`.
TEST(ParseItem, ReportsErrorsAtTheOffendingToken) {
    // When a token is missing, the error sits on what was found instead: `a u8` reports `u8`, not
    // the gap. A group counts as one token, so `{}` or `(u8)` is covered whole.
    expect_item_errors({
        {"fn f() {}", "expected `struct`, `enum` or `union`", "fn"},
        {"pub trait T {}", "expected `struct`, `enum` or `union`", "trait"},
        {"crate struct S;", "expected `struct`, `enum` or `union`", "crate"},
        {"struct fn {}", "expected identifier, found keyword `fn`", "fn"},
        {"struct _;", "expected identifier, found `_`", "_"},
        {"enum 3 {}", "expected identifier", "3"},
        {"struct S {} x", "unexpected token", "x"},
        {"struct S; enum T {}", "unexpected token", "enum"},
        {"struct S { a u8 }", "expected `:`", "u8"},
        {"struct S { a: }", "unexpected end of input, expected a type", ":"},
        {"struct S { a: u8 b: u8 }", "expected `,`", "b"},
        {"struct S { a: u8; }", "expected `,`", ";"},
        {"struct S { a: enum }", "expected a type, found keyword `enum`", "enum"},
        {"struct S { a: 3 }", "expected a type", "3"},
        {"struct S { a: Vec<u8 }", "unexpected end of input, expected `,` or `>`", "u8"},
        {"struct S { a: Vec<u8; 2> }", "expected `,` or `>`", ";"},
        {"struct S { a: *u8 }", "expected `mut` or `const` in raw pointer type", "u8"},
        {"struct S { a: [u8; ] }", "unexpected end of input, expected an expression", ";"},
        {"struct S { a: [u8 x] }", "expected `;` or `]`", "x"},
        {"struct S { a: [] }", "unexpected end of input, expected a type", "[]"},
        {"struct S { a: (u8 x) }", "expected `,` or `)`", "x"},
        {"struct S { a: <T as Tr::X }", "unexpected end of input, expected `>`", "X"},
        {"struct S { a: <T>X }", "expected `::`", "X"},
        {"struct S { a: dyn }", "unexpected end of input, expected a trait bound", "dyn"},
        {"struct S { a: extern \"C\" u8 }", "expected `fn`", "u8"},
        {"struct S { a: a::fn }", "expected identifier, found keyword `fn`", "fn"},
        {"struct S(u8) where T: X", "unexpected end of input, expected `;`", "X"},
        {"struct S(u8) {}", "expected `;`", "{}"},
        {"struct S", "unexpected end of input, expected `{`, `(` or `;`", "S"},
        {"struct S where T: X [u8];", "expected `,`", "[u8]"},
        {"struct S where T: A B {}", "expected `,`", "B"},
        {"struct S where T {}", "expected `:`", "{}"},
        {"union U(u8);", "expected `{`", "(u8)"},
        {"enum E;", "expected `{`", ";"},
        {"enum E { A = }", "unexpected end of input, expected an expression", "="},
        {"enum E { A = , B }", "expected an expression", ","},
        {"enum E { A B }", "expected `,`", "B"},
        {"enum E { pub A }", "expected identifier, found keyword `pub`", "pub"},
        {"struct S<1> {}", "expected a generic parameter", "1"},
        {"struct S<T U> {}", "expected `,` or `>`", "U"},
        {"struct S<const N> {}", "expected `:`", ">"},
        {"struct S<const enum: u8> {}", "expected identifier, found keyword `enum`", "enum"},
        {"struct S<'a: 'b 'c> {}", "expected `,` or `>`", "'c"},
        {"struct S<T: Tr<>", "unexpected end of input, expected `,` or `>`", ">"},
        {"pub(foo) struct S;",
         "incorrect visibility restriction, expected `crate`, `self`, `super` or `in path`",
         "(foo)"},
        {"struct S { pub(crate::x) a: u8 }",
         "incorrect visibility restriction, expected `crate`, `self`, `super` or `in path`",
         "(crate::x)"},
        {"pub(in) struct S;", "unexpected end of input, expected identifier", "in"},
        {"pub(in a x) struct S;", "unexpected token", "x"},
        {"#![inner] struct S;", "an inner attribute is not permitted in this context", "#![inner]"},
        {"#[a] #! [b] struct S;", "an inner attribute is not permitted in this context", "#! [b]"},
        {"# struct S;", "expected `[`", "struct"},
        {"#[] struct S;", "unexpected end of input, expected identifier", "[]"},
        {"#[a b] struct S;", "unexpected token", "b"},
        {"#[a = ] struct S;", "unexpected end of input, expected an expression", "="},
        {"#[a(x) (y)] struct S;", "unexpected token", "(x)"},
        {"#[doc = \"x\"]", "unexpected end of input, expected `struct`, `enum` or `union`",
         "[doc = \"x\"]"},
        {"struct S { #[a] }", "unexpected end of input, expected identifier", "[a]"},
    });
}

// With no tokens there is neither a previous token nor an enclosing group to point at, so the
// error falls back to the call site.
TEST(ParseItem, EmptyInputFailsAtTheCallSite) {
    auto item = parse_item({});
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error().message,
              "unexpected end of input, expected `struct`, `enum` or `union`");
    EXPECT_EQ(item.error().span, SpanRange::of(kCallSite));

    auto ty = parse_type({});
    ASSERT_FALSE(ty);
    EXPECT_EQ(ty.error().message, "unexpected end of input, expected a type");
    EXPECT_EQ(ty.error().span, SpanRange::of(kCallSite));
}

// A type has to use up the whole stream. `Vec<u8>` is complete by itself, so the `x` after it is
// reported and not silently dropped.
TEST(ParseType, ReportsTrailingTokens) {
    const std::string src = "Vec<u8> x";
    auto lexed = test::lex_source(src);
    auto ty = parse_type(lexed.tokens);
    ASSERT_FALSE(ty);
    EXPECT_EQ(ty.error().message, "unexpected token");
    EXPECT_EQ(range_text(lexed.spans, ty.error().span), range_of(src, "x"));
}

// ---- Identifiers and literals ----

struct IdentCase {
    // The literal test uses this struct too; there ident holds the text expected for the literal.
    const char* source;
    const char* ident;    // the identifier parsed, or null for an error
    const char* message;  // the error
    const char* at;       // the text it covers; null for the call site
};

TEST(ParseIdent, AcceptsExactlyOneNonKeywordIdentifier) {
    const IdentCase cases[] = {
        {"FooULE", "FooULE", nullptr, nullptr},
        {"r#type", "r#type", nullptr, nullptr},
        {"union", "union", nullptr, nullptr},
        {"", nullptr, "unexpected end of input, expected identifier", nullptr},
        {"A, B", nullptr, "unexpected token", ","},
        {"a::B", nullptr, "unexpected token", "::"},
        {"A B", nullptr, "unexpected token", "B"},
        {"1", nullptr, "expected identifier", "1"},
        {"\"A\"", nullptr, "expected identifier", "\"A\""},
        {"struct", nullptr, "expected identifier, found keyword `struct`", "struct"},
        {"Self", nullptr, "expected identifier, found keyword `Self`", "Self"},
        {"_", nullptr, "expected identifier, found `_`", "_"},
        {"(A)", nullptr, "expected identifier", "(A)"},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.source);
        auto src = test::lex_source(c.source);
        auto id = parse_ident(src.tokens);
        // A non-null ident marks a row that must succeed; the `continue` below keeps it away from
        // the error checks.
        if (c.ident) {
            ASSERT_TRUE(id) << id.error().message;
            EXPECT_EQ(id->text, c.ident);
            // The result is the token as lexed, with its own span, so later errors can point at
            // the user's name.
            EXPECT_EQ(id->span, src.tokens[0].span);
            continue;
        }
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error().message, c.message);
        // Empty source has no text to search for, so a null `at` asks for the call site instead.
        if (c.at) {
            // In `a::B` the range has to cover both colons of the `::`, not just the first.
            EXPECT_EQ(range_text(src.spans, id.error().span), range_of(c.source, c.at));
        } else {
            EXPECT_EQ(id.error().span, SpanRange::of(kCallSite));
        }
    }
}

TEST(ParseIdentList, ReadsCommaSeparatedIdentifiers) {
    struct Case {
        const char* source;
        // Compared only when message is null; error rows leave it empty.
        std::vector<std::string> idents;
        const char* message;
        const char* at;
    };
    // An empty list is valid and one trailing comma is allowed, so `C, packed,` gives two names. A
    // comma with no name before it is an error, as the row with a single `,` shows.
    const Case cases[] = {
        {"", {}, nullptr, nullptr},
        {"C", {"C"}, nullptr, nullptr},
        {"C, packed,", {"C", "packed"}, nullptr, nullptr},
        {"A, ;", {}, "expected identifier", ";"},
        {",", {}, "expected identifier", ","},
        {"C, packed(2)", {}, "expected `,`", "(2)"},
        {"a::b", {}, "expected `,`", "::"},
        {"C, 3", {}, "expected identifier", "3"},
        {"Debug, fn", {}, "expected identifier, found keyword `fn`", "fn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto src = test::lex_source(c.source);
        auto list = parse_ident_list(src.tokens);
        if (!c.message) {
            ASSERT_TRUE(list) << list.error().message;
            std::vector<std::string> got;
            for (const TokenTree& tt : *list) got.push_back(to_std(tt.text));
            EXPECT_EQ(got, c.idents);
            continue;
        }
        ASSERT_FALSE(list);
        EXPECT_EQ(list.error().message, c.message);
        // No call-site case is needed here, because each error row names some text to point at.
        EXPECT_EQ(range_text(src.spans, list.error().span), range_of(c.source, c.at));
    }
}

// A minus sign is a token of its own, so `-1` fails at the `-`, although a generic argument
// accepts it as a const. Visible parentheses are not looked through either, unlike the invisible
// groups tested above.
TEST(ParseLiteral, AcceptsOneLiteralToken) {
    const IdentCase cases[] = {
        {"3u8", "3u8", nullptr, nullptr},
        {"0x7F", "0x7F", nullptr, nullptr},
        {"\"s\"", "\"s\"", nullptr, nullptr},
        {"b'a'", "b'a'", nullptr, nullptr},
        {"", nullptr, "unexpected end of input, expected a literal", nullptr},
        {"-1", nullptr, "expected a literal", "-"},
        {"1 2", nullptr, "unexpected token", "2"},
        {"x", nullptr, "expected a literal", "x"},
        {"(1)", nullptr, "expected a literal", "(1)"},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.source);
        auto src = test::lex_source(c.source);
        auto lit = parse_literal(src.tokens);
        if (c.ident) {
            ASSERT_TRUE(lit) << lit.error().message;
            // The text is the literal as written, with its prefix, suffix and quotes.
            EXPECT_EQ(lit->text, c.ident);
            continue;
        }
        ASSERT_FALSE(lit);
        EXPECT_EQ(lit.error().message, c.message);
        if (c.at) {
            EXPECT_EQ(range_text(src.spans, lit.error().span), range_of(c.source, c.at));
        } else {
            EXPECT_EQ(lit.error().span, SpanRange::of(kCallSite));
        }
    }
}

// ---- Nesting ----

// `depth` groups inside one another around `core`, the group at depth d
// carrying span id d. Torn down iteratively: destroying a deep tree
// recursively would itself exhaust the stack.
class DeepTokens {
public:
    // Wraps from the inside out, so the innermost group gets the id `depth` and the outermost gets
    // 1. With depth 3 and brackets around `u8` the result is `[[[u8]]]` with ids 1, 2, 3 from the
    // left. A depth of 0 leaves the core as it is.
    DeepTokens(std::size_t depth, Delimiter delimiter, TokenStream core) {
        TokenStream inner = std::move(core);
        // d is unsigned, so the loop has to stop at 1; a test for `d >= 0` would always be true.
        for (std::size_t d = depth; d >= 1; --d) {
            TokenTree g = TokenTree::group(delimiter, std::move(inner), static_cast<SpanId>(d));
            // inner was moved into the group just made. Assigning a new stream gives it a known
            // empty state before the group goes in.
            inner = TokenStream{};
            inner.push_back(std::move(g));
        }
        tokens = std::move(inner);
    }
    ~DeepTokens() {
        Vec<TokenStream> pending;
        pending.push_back(std::move(tokens));
        while (!pending.empty()) {
            // Taken out before pop_back, which destroys the element it was in.
            TokenStream ts = std::move(pending.back());
            pending.pop_back();
            for (TokenTree& tt : ts) {
                // Moving the child stream to the list leaves this token without its subtree, so
                // when ts is destroyed at the end of the pass the destructors do not descend
                // further.
                if (tt.is_group()) pending.push_back(std::move(tt.stream));
            }
        }
    }
    // A test may swap parts of the tree out, but has to put them back before this object is
    // destroyed, or the iterative teardown will not reach them.
    TokenStream tokens;
};

TEST(Nesting, DeepGroupsAreAnErrorNotACrash) {
    // Brackets around a type form a slice type at any depth, so the syntax is valid and the depth
    // limit is the one reason to reject it.
    DeepTokens deep(100000, Delimiter::Bracket, test::lex_source("u8").tokens);
    auto error = check_nesting(deep.tokens);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "nesting too deep");
    // Since the group at depth d has id d, this is the first group beyond the limit. The error
    // does not point at the outermost group or the innermost one.
    EXPECT_EQ(error->span, SpanRange::of(static_cast<SpanId>(kMaxNesting + 1)));

    auto ty = parse_type(deep.tokens);
    ASSERT_FALSE(ty);
    EXPECT_EQ(ty.error().message, "nesting too deep");

    // The same inside a field of an item.
    TokenStream item = test::lex_source("struct S { a: }").tokens;
    // item.back() is the brace group, so this puts an empty placeholder after `a:`, where the
    // field's type belongs.
    item.back().stream.push_back(TokenTree::group(Delimiter::Parenthesis, {}));
    // Swapped in and not copied: a copy would be a second deep tree, which item would then destroy
    // recursively.
    std::swap(item.back().stream.back(), deep.tokens.front());
    auto parsed = parse_item(item);
    // Has to come before the assertions, since ASSERT_FALSE may return early. The tree must be
    // back in deep by then for its destructor to take it apart.
    std::swap(item.back().stream.back(), deep.tokens.front());
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, "nesting too deep");
}

// Tests both sides of the boundary: exactly kMaxNesting groups pass, and one more fails at that
// extra group, which here is the innermost.
TEST(Nesting, TheLimitIsExactlyMaxNestingGroups) {
    DeepTokens at_limit(kMaxNesting, Delimiter::Parenthesis, {});
    EXPECT_FALSE(check_nesting(at_limit.tokens));
    DeepTokens past(kMaxNesting + 1, Delimiter::Parenthesis, {});
    auto error = check_nesting(past.tokens);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->span, SpanRange::of(static_cast<SpanId>(kMaxNesting + 1)));
    // Moderately deep types that are not too deep still parse.
    DeepTokens tuples(100, Delimiter::Parenthesis, test::lex_source("u8").tokens);
    auto ty = parse_type(tuples.tokens);
    ASSERT_TRUE(ty) << ty.error().message;
    EXPECT_EQ(ty->kind, K::Paren);
}

// Recursion without groups: references, pointers, generic arguments,
// bounds. Each is bounded as well.
TEST(Nesting, DeepTypesWithoutGroupsAreAnError) {
    // Joins n copies of piece, the middle, then n copies of tail: ("Vec<", 2, "u8", ">") gives
    // `Vec<Vec<u8>>`. An empty tail skips the second loop.
    auto repeat = [](std::string_view piece, std::size_t n, std::string_view middle,
                     std::string_view tail) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += piece;
        out += middle;
        for (std::size_t i = 0; i < n && !tail.empty(); ++i) out += tail;
        return out;
    };
    const std::size_t n = 100000;
    // Each piece adds a level that counting nested groups would miss, so the type parser needs a
    // bound of its own. `Tr<Item: Tr<` opens two lists, hence the tail `>>`; the `<` row nests
    // qualified paths, as in `<<T as Tr>::X as Tr>::X`.
    const std::string inputs[] = {
        repeat("&", n, "u8", ""),          repeat("*const ", n, "u8", ""),
        repeat("Vec<", n, "u8", ">"),      repeat("Tr<Item: Tr<", n, "", ">>"),
        repeat("<", n, "T", " as Tr>::X"), repeat("dyn Fn() -> ", n, "u8", ""),
    };
    for (const std::string& text : inputs) {
        // The inputs are at least 100,000 characters long, so the trace shows just the start,
        // which is enough to tell them apart.
        SCOPED_TRACE(text.substr(0, 40));
        auto lexed = test::lex_source(text);
        auto ty = parse_type(lexed.tokens);
        ASSERT_FALSE(ty);
        EXPECT_EQ(ty.error().message, "nesting too deep");
    }
    // Guards against a bound that is too strict: a hundred nested generic lists still have to
    // parse.
    auto shallow = test::lex_source(repeat("Vec<", 100, "u8", ">"));
    EXPECT_TRUE(parse_type(shallow.tokens));
}

// A large flat item parses in one pass; fields keep their own tokens only.
TEST(ParseItem, ManyFields) {
    std::string src = "struct S {";
    // The type names run from u0 to u63 and need not exist, since the parser looks at syntax only.
    // The last field has a comma too, so this also covers a trailing comma.
    for (int i = 0; i < 20000; ++i)
        src += " f" + std::to_string(i) + ": Vec<Option<u" + std::to_string(i % 64) + ">>,";
    src += " }";
    auto p = parse(src);
    ASSERT_TRUE(p.item) << p.item.error().message;
    EXPECT_EQ(p.item->fields.size(), 20000u);
    // The last index is 19999, and 19999 % 64 is 31 because 312 * 64 is 19968. Checking the last
    // field shows that its type holds no tokens of the fields before it.
    EXPECT_EQ(norm(p.item->fields.list.back().ty.tokens), norm("Vec<Option<u31>>"));
}

}  // namespace
}  // namespace kestrow
