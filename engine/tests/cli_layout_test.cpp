// The readable layout printed when rustfmt does not run: it must lex back
// into the tokens it printed, and read like Rust.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/layout.h"
#include "cli/std_bridge.h"
#include "lib/entry.h"
#include "syntax/lexer.h"
#include "syntax/literal.h"
#include "syntax/printer.h"

namespace kestrow::cli {
namespace {

// Pairs whose spacing the compiler reads: joint they are one operator.
bool spacing_matters(const TokenTree& a, const TokenTree* b) {
    // Tested before the next token is looked at, because a name follows the quote and the
    // punctuation test below would answer false.
    if (a.punct == '\'') return true;  // a lifetime's quote
    // The last token of a stream, or one followed by a name, literal or group, cannot join into an
    // operator, so its recorded spacing may change freely.
    if (b == nullptr || !b->is_punct()) return false;
    // Pairs are enough for longer operators, since each neighbouring pair is checked in turn:
    // `<<=` is covered by `<<` and then `<=`. That is also why `.=` is listed: `..=` needs it for
    // its second and third characters.
    static const std::string_view kOperators[] = {
        "::", "->", "=>", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=",
        "*=", "/=", "%=", "^=", "&=", "|=", "<<", ">>", "..", ".="};
    // The array has no terminating zero, so the view made from it below must be given its length
    // of 2.
    char pair[2] = {a.punct, b->punct};
    for (std::string_view op : kOperators) {
        if (op == std::string_view(pair, 2)) return true;
    }
    // Other pairs, such as `&` before `*`, may be printed joined or apart without counting as a
    // difference.
    return false;
}

// "" when `got` holds the tokens of `want`, else where they first differ.
std::string difference(const TokenStream& want, const TokenStream& got,
                       const std::string& at = "") {
    // Runs to the end of the longer stream, so a lost or added tail is found: with three tokens
    // wanted and two received, index 2 reports the lengths.
    for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
        // A path of indices through nested groups: `/4/0` is the first token inside the group at
        // index 4.
        std::string here = at + "/" + std::to_string(i);
        if (i >= want.size() || i >= got.size()) return here + ": lengths differ";
        const TokenTree& w = want[i];
        const TokenTree& g = got[i];
        // A doc attribute may come back as a comment, with its text in
        // another kind of string literal.
        bool same_text =
            w.text == g.text ||
            (w.is_literal() && g.is_literal() && w.text.find('"') != std::string::npos &&
             string_literal_value(w.text) == string_literal_value(g.text));
        // Only the text has leeway, through same_text; kind, punctuation character and delimiter
        // must match exactly. For a group this compares the delimiter here and leaves its contents
        // to the recursion below.
        if (w.kind != g.kind || !same_text || w.punct != g.punct || w.delimiter != g.delimiter) {
            return here + ": `" + to_std(to_string(w)) + "` became `" + to_std(to_string(g)) + "`";
        }
        // The next token is taken from `want` alone; if `got` differs there, the next turn of the
        // loop reports it.
        if (w.is_punct() && spacing_matters(w, i + 1 < want.size() ? &want[i + 1] : nullptr) &&
            w.spacing != g.spacing) {
            return here + ": the spacing of `" + std::string(1, w.punct) + "` changed";
        }
        if (w.is_group()) {
            std::string inner = difference(w.stream, g.stream, here);
            if (!inner.empty()) return inner;
        }
    }
    return "";
}

// Prints the tokens, lexes the text again and compares the two streams. The empty string means
// success; otherwise the printed text follows the reason, so a failed expectation shows what the
// layout wrote.
std::string round_trip(const TokenStream& tokens) {
    std::string text = layout(tokens);
    SpanTable spans;
    auto relexed = lex(text, spans);
    // Must come before value() is read, as text that does not lex has no tokens to compare.
    if (!relexed) return "does not lex: " + to_std(relexed.error().message) + "\n" + text;
    std::string diff = difference(tokens, relexed.value());
    return diff.empty() ? "" : diff + "\n" + text;
}

// Snippets such as `a - > b` and `a : : b` hold punctuation written apart on purpose: printed
// joined, they would come back as `->` and `::`, which spacing_matters makes a failure.
TEST(CliLayout, LexesBackIntoTheSameTokens) {
    const char* snippets[] = {
        "impl<'a, 'de: 'a> Tr<'de> for &'a S where T: Fn() -> u8 {}",
        "fn f(&self, x: &mut [u8], y: &'_ T) -> Option<Vec<Vec<u8>>> { let y = *x; -1 - -2 }",
        "fn g() { a.0 .1; x.0.max(1); 1.5.floor(); 1. .max(2.); 0..5; ..=3; a..b; s[1..]; }",
        "fn h() { if a < b && !c || *d > e { return; } x <<= 2; y >>= 1; z != w; }",
        "const C: u8 = { 3 }; static S: &str = r#\"raw \" text\"#; const B: &[u8] = b\"\\x00\";",
        "#![inner] #[outer] #[doc = \"x\"] struct S<const N: usize = { 3 }>(u8);",
        "fn i() { m!(a); m![b]; m! { c } vec![1, 2]; x?; y?.z; }",
        "fn j() { match x { A => 1, B(y) if y > 0 => { 2 } _ => {} } }",
        "fn k() { let f = |x: u8| -> u8 { x + 1 }; f(1); <T as Tr>::f(); Vec::<u8>::new(); }",
        "fn l() { a::b::c(); ::core::mem::size_of::<u8>(); <<T as A>::B as C>::D; }",
        "fn l2() { x as u32 as u64; }",
        "type F = for<'a> fn(&'a u8) -> dyn Tr + 'a; type G = impl Iterator<Item = (u8, u8)>;",
        "pub(crate) struct T { pub(in a::b) x: r#type, #[attr] y: ! }",
        "fn m() { a = b; a == b; a => b; a -> b; a - > b; a < - b; a & & b; a :: b; a : : b; }",
        "fn n() { 'outer: loop { break 'outer; } let c = 'c'; let s = '\\''; }",
        // Spaced as templates write it.
        "fn o() { f :: < < T as A > :: B > ( & * x , ) ? ; a & * b ; * * y ; & & z ; a * * b ; }",
        "impl < T > :: core :: X for S < T > where for < 'a > :: F < 'a > : Copy , Vec < T > : C {}",
    };
    for (const char* snippet : snippets) EXPECT_EQ(round_trip(lex_fixed(snippet)), "") << snippet;
}

// Every generator's real output, for typical items.
TEST(CliLayout, LexesBackEveryGeneratorsOutput) {
    struct Call {
        MacroKind kind;
        const char* argument;
        const char* item;
    };
    const Call calls[] = {
        {MacroKind::DeriveULE, "",
         "#[repr(C, packed)] struct S { a: u8, b: <u32 as ::kestrow::ule::AsULE>::ULE }"},
        {MacroKind::DeriveVarULE, "",
         "#[repr(C, packed)] struct S { a: <u32 as ::kestrow::ule::AsULE>::ULE, b: str }"},
        {MacroKind::MakeULE, "PointULE",
         "#[kestrow::derive(Debug, Hash)] pub struct Point(pub i32, u8);"},
        {MacroKind::MakeULE, "KindULE", "#[repr(u8)] pub enum Kind { A = 0, B = 1 }"},
        {MacroKind::MakeVarULE, "RecordULE",
         "#[kestrow::derive(Serialize, Deserialize, Debug, Hash)] pub struct Record<'a> { pub id: u32, "
         "pub name: Cow<'a, str>, pub tags: VarKestRow<'a, str>, pub raw: &'a [u8] }"},
        {MacroKind::MakeULE, "", "struct NoName;"},
    };
    for (const Call& call : calls) {
        // Runs the library's own expand, not a fake. Only the round trip is asserted, so a change
        // in what a generator emits passes here as long as its output prints and lexes back.
        TokenStream output = expand(call.kind, lex_fixed(call.argument), lex_fixed(call.item));
        EXPECT_EQ(round_trip(output), "") << call.item;
    }
}

TEST(CliLayout, ReadsLikeRust) {
    TokenStream ts = lex_fixed(
        "#[inline] impl<'a> Tr for Foo<'a> { type T = Vec<u8>; fn f(&self, x: &mut [u8]) -> Option<u8> "
        "{ let y = <u8 as Tr>::g(*x.first()?); if y < 3 { return None; } Some(y) } } "
        "struct S { a: u8, b: Vec<(u8, u8)>, } ::core::compile_error! { \"no\" }");
    // The expected text starts right after the opening parenthesis and ends without a line break,
    // so the layout must add neither. `{ return None; }` is broken over lines, while the braces
    // around `"no"` stay on one.
    EXPECT_EQ(layout(ts), R"(#[inline]
impl<'a> Tr for Foo<'a> {
    type T = Vec<u8>;
    fn f(&self, x: &mut [u8]) -> Option<u8> {
        let y = <u8 as Tr>::g(*x.first()?);
        if y < 3 {
            return None;
        }
        Some(y)
    }
}
struct S {
    a: u8,
    b: Vec<(u8, u8)>,
}
::core::compile_error! { "no" })");
}

// Templates space their punctuation freely; the layout spaces it as rustfmt
// does wherever the compiler reads the pair the same either way, since
// rustfmt leaves a line it cannot fit as the layout wrote it.
TEST(CliLayout, SpacesPunctuationAsRustfmtDoes) {
    struct Case {
        const char* tokens;
        const char* text;
    };
    // Some blanks must survive. `x.0 .1` keeps one because `0.1` would lex as a single float, and
    // `1. .max` because `1..max` would read as a range. `V<str> >` keeps one because its brackets
    // were written apart, and joined they would become `>>`.
    const Case cases[] = {
        {"size_of :: << u32 as A > :: ULE > ( )", "size_of::<<u32 as A>::ULE>()"},
        {"M :: < 2usize , F > :: f ( & * self . name , )", "M::<2usize, F>::f(&*self.name,)"},
        {"let m = M :: parse ( b ) ? ;", "let m = M::parse(b)?;"},
        {"x . 0 . get ( ) ; x . 0 . 1 ; 1.5 . floor ( ) ; 1. . max ( 2. ) ;",
         "x.0.get();\nx.0 .1;\n1.5.floor();\n1. .max(2.);"},
        {"g :: < V < str > , V < str > > ( 1 , & * * x , * & y )",
         "g::<V<str>, V<str> >(1, &**x, *&y)"},
        {"< Self as T < R > > :: f ( self )", "<Self as T<R> >::f(self)"},
        {"fn f < 'a > ( x : & 'a [ u8 ] ) -> & 'a ( u8 , u8 ) { }",
         "fn f<'a>(x: &'a [u8]) -> &'a (u8, u8) {}"},
        // Binary operators keep their operands apart; binders keep the path
        // that follows them apart.
        {"a & * b * * c", "a & *b * *c"},
        {"impl < T > :: core :: X for S < T > { }", "impl<T> ::core::X for S<T> {}"},
        {"type F = for < 'a > :: core :: ops :: Fn ( & 'a u8 ) ;",
         "type F = for<'a> ::core::ops::Fn(&'a u8);"},
        {"fn f < T > ( ) where Vec < T > : Copy { }", "fn f<T>() where Vec<T>: Copy {}"},
    };
    for (const Case& c : cases) EXPECT_EQ(layout(lex_fixed(c.tokens)), c.text) << c.tokens;
}

// A raw type name opens generics as the name it spells does.
TEST(CliLayout, RawTypeNamesTakeGenerics) {
    // The closing `>>` is written joined in the source, so it stays joined, unlike the `> >` of
    // the table above.
    EXPECT_EQ(layout(lex_fixed("type T = r#Vec<r#Option<u8>>;")), "type T = r#Vec<r#Option<u8>>;");
}

// A root path's leading `::` must not stick to the keyword before it, as in `for ::a::S`, `return
// ::core` or `as ::a::E`. `self::g` and `Self::h` are the opposite case: there the word is the
// path's first segment, so no blank goes in.
TEST(CliLayout, PathsFromTheRootAfterAKeywordKeepTheirSpace) {
    TokenStream ts = lex_fixed(
        "impl ::core::cmp::Eq for ::a::S where T: ::core::marker::Copy { fn f(x: ::a::X) -> ::a::Y { "
        "if let ::core::option::Option::Some(v) = self::g() { return ::core::result::Result::Err(v as "
        "::a::E); } for i in ::a::it() {} Self::h() } }");
    EXPECT_EQ(layout(ts), R"(impl ::core::cmp::Eq for ::a::S where T: ::core::marker::Copy {
    fn f(x: ::a::X) -> ::a::Y {
        if let ::core::option::Option::Some(v) = self::g() {
            return ::core::result::Result::Err(v as ::a::E);
        }
        for i in ::a::it() {}
        Self::h()
    }
})");
}

TEST(CliLayout, DocAttributesBecomeComments) {
    // The value goes right after the marker, its own leading blank included: `" Inner."` gives
    // `//! Inner.` for the inner attribute, and outer ones take `///`. The raw string prints like
    // a plain one.
    EXPECT_EQ(layout(lex_fixed(
                  R"(#![doc = " Inner."] #[doc = " A [`Point`]."] #[doc = r" raw"] struct S;)")),
              "//! Inner.\n/// A [`Point`].\n/// raw\nstruct S;");
    EXPECT_EQ(layout(lex_fixed(R"(#[r#doc = " Raw name."] struct S;)")),
              "/// Raw name.\nstruct S;");
    // Kept as attributes: two lines, escapes, a value that would make `////`,
    // a trailing blank, and any other attribute shape.
    for (const char* kept :
         {R"(#[doc = " a\nb"])", R"(#[doc = "tab\t"])", R"(#[doc = "/ x"])", R"(#[doc = r"x "])",
          R"(#[doc(hidden)])", R"(#[doc = concat!("a")])"}) {
        std::string text = layout(lex_fixed(std::string(kept) + " struct S;"));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text still begins with `#`.
        EXPECT_EQ(text.rfind("#", 0), 0u) << kept << " printed as " << text;
    }
    // Whichever form the layout picks for these, the value must survive. A comment may lex back
    // with its text in another kind of literal, which `difference` accepts when the string values
    // are equal.
    EXPECT_EQ(round_trip(lex_fixed(
                  R"(#[doc = " \"quoted\""] #[doc = r#" "raw" "#] #[doc = "/ slash"] struct S;)")),
              "");
}

TEST(CliLayout, EmptyAndShortBracesStayOnOneLine) {
    // Items are still separated by a line break even when each fits on one line.
    EXPECT_EQ(layout(lex_fixed("impl Eq for S {} fn f() -> u8 { 1 + 2 }")),
              "impl Eq for S {}\nfn f() -> u8 { 1 + 2 }");
    // An empty stream prints as nothing at all, without a stray line break.
    EXPECT_EQ(layout({}), "");
}

}  // namespace
}  // namespace kestrow::cli
