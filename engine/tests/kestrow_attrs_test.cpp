/*
 * Checks how the `#[kestrow::...]` helper attributes are taken off items and fields and turned
 * into flags, a format or a field's type name, and which error is reported when they are wrong.
 * Tables of cases drive three parameterised tests: items accepted, items rejected, and fields. In
 * each, the source is parsed, the extraction function edits the attribute list in place, and the
 * test then looks at both the result and what is left in the list. Errors are compared by message
 * and by the source text they underline, so the span table of the parsed item is needed to read
 * them.
 */
#include "utils/kestrow_attrs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parser.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace kestrow::utils {
namespace {

using test::norm;

using Parsed = test::ParsedItem;
constexpr auto parse = test::parse_item_source;

// Joins the tokens of all the attributes into one stream before printing, so that a list of
// several compares with `norm` of the same attributes written in a row. An empty list gives an
// empty string.
std::string attrs_text(const Vec<Attribute>& attrs) {
    TokenStream ts;
    for (const auto& attr : attrs) append(ts, attr.tokens);
    return to_std(to_string(ts));
}

// The set flags by name, in declaration order, and the format tokens.
std::string flags_text(const KestRowAttrs& a) {
    std::string out;
    // The space goes in only when something is already written, so no flags at all gives the empty
    // string. The order is that of the calls below, not of the source: `derive(Hash, Debug)` still
    // reads `derive_debug derive_hash`.
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ' ';
        out += name;
    };
    add(a.skip_kest_map_kv, "skip_kest_map_kv");
    add(a.skip_ord, "skip_ord");
    add(a.skip_to_owned, "skip_to_owned");
    add(a.skip_from, "skip_from");
    add(a.derive_serialize, "derive_serialize");
    add(a.derive_deserialize, "derive_deserialize");
    add(a.derive_debug, "derive_debug");
    add(a.derive_hash, "derive_hash");
    add(a.derive_lazy, "derive_lazy");
    // The format is optional and holds tokens, which are printed with spaces between them:
    // `kestrow::vecs::Index32` shows up in the expected text as `kestrow :: vecs :: Index32`.
    if (a.format)
        out += (out.empty() ? "" : " ") + ("format(" + to_std(to_string(*a.format)) + ")");
    return out;
}

test::Diagnostic diagnostic(const Error& error, const SpanTable& spans) {
    auto found = test::find_compile_error(error.to_compile_error(), spans);
    return found.value_or(test::Diagnostic{"<none>", ""});
}

// ---- item level ---------------------------------------------------------

struct AcceptCase {
    const char* item;
    // Chooses between the rules of `make_varule` and `make_ule`: which words and helpers are
    // accepted, and which macro the messages name.
    bool is_make_varule;
    // The expected result of `flags_text`, empty when nothing is set.
    const char* flags;
    const char* kept;  // the attributes left on the item
};

// Has no state of its own; it ties the suite name to the type of its table rows.
class AcceptsItemAttrs : public testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptsItemAttrs, SetsFlagsAndStripsHelpers) {
    const auto& c = GetParam();
    auto p = parse(c.item);
    // The call removes the helpers from `p.item.attrs`. The item's span is evaluated before the
    // call changes the list, and serves for an error that belongs to no single attribute.
    auto result = extract_attributes_common(p.item.attrs, p.item.span(), c.is_make_varule);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(flags_text(*result), c.flags);
    // What is left has been through the parser, so a `/// doc` line is expected in its attribute
    // form, `#[doc = " doc"]`.
    EXPECT_EQ(attrs_text(p.item.attrs), norm(c.kept));
}

// Repeating a word is harmless: `Debug` given in two lists sets one flag. Empty lists and a
// trailing comma are accepted too. An attribute that is not a helper is left alone without its
// words being looked at, which is why `Nope` raises no error here. Case names are built by
// `case_name` because gtest demands unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptsItemAttrs,
    testing::Values(
        AcceptCase{"#[derive(Clone)] struct S { a: u8 }", false, "", "#[derive(Clone)]"},
        AcceptCase{"#[kestrow::derive(Debug)] #[kestrow::derive(Hash, Debug)] struct S;", false,
                   "derive_debug derive_hash", ""},
        // Split over lines between ordinary attributes, which stay in order.
        AcceptCase{"/// doc\n#[kestrow::skip_derive(Ord)]\n#[serde(default)]\n"
                   "#[kestrow::skip_derive(KestMapKV,)]\n#[other::derive(Debug)]\nstruct S;",
                   false, "skip_kest_map_kv skip_ord",
                   "#[doc = \" doc\"] #[serde(default)] #[other::derive(Debug)]"},
        AcceptCase{"#[::kestrow::derive(Hash)] enum E { A }", false, "derive_hash", ""},
        AcceptCase{"#[kestrow::derive()] #[kestrow::skip_derive()] struct S;", false, "", ""},
        // Three segments, or a first segment other than `kestrow`, is not a helper.
        AcceptCase{"#[kestrow::a::derive(Nope)] #[kestro::derive(Nope)] struct S;", false, "",
                   "#[kestrow::a::derive(Nope)] #[kestro::derive(Nope)]"},
        AcceptCase{"#[kestrow::derive(Serialize, Deserialize, Debug, Hash, Lazy)]\n"
                   "#[kestrow::skip_derive(KestMapKV, Ord, ToOwned, From)]\n"
                   "#[kestrow::format(kestrow::vecs::Index32)] struct S;",
                   true,
                   "skip_kest_map_kv skip_ord skip_to_owned skip_from derive_serialize "
                   "derive_deserialize derive_debug derive_hash derive_lazy "
                   "format(kestrow :: vecs :: Index32)",
                   ""},
        // Raw identifiers name the same helpers and words.
        AcceptCase{"#[r#kestrow::r#derive(r#Debug, r#Hash)]\n"
                   "#[kestrow::r#skip_derive(r#KestMapKV, r#Ord, r#ToOwned, r#From)]\n"
                   "#[::r#kestrow::r#format(Index32)] #[r#derive(Clone)] struct S;",
                   true,
                   "skip_kest_map_kv skip_ord skip_to_owned skip_from derive_debug derive_hash "
                   "format(Index32)",
                   "#[r#derive(Clone)]"}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.item); });

struct RejectCase {
    const char* item;
    bool is_make_varule;
    // The whole message must match, including any `= help` and `= note` lines, which are part of
    // the same string after a newline.
    const char* message;
    const char* at;  // the text the error underlines (its first occurrence)
};

// As above, an empty fixture that gives the rejected items a suite apart from the accepted ones.
class RejectsItemAttrs : public testing::TestWithParam<RejectCase> {};

TEST_P(RejectsItemAttrs, ReportsAtSpan) {
    const auto& c = GetParam();
    auto p = parse(c.item);
    auto result = extract_attributes_common(p.item.attrs, p.item.span(), c.is_make_varule);
    ASSERT_FALSE(result.ok());
    // The error carries span ids, which mean something only in the table of the source they were
    // parsed from.
    auto d = diagnostic(result.error(), p.source.spans);
    EXPECT_EQ(d.message, c.message);
    // Since `range_of` takes the first occurrence, a new case must underline text that does not
    // appear earlier in its item. Where a word would be ambiguous, give the whole attribute.
    EXPECT_EQ(d.range, test::range_of(c.item, c.at));
    // Even a rejected item has lost every helper attribute.
    for (const auto& attr : p.item.attrs) {
        // With position 0, `rfind` can match only at the start of the string, so this asks whether
        // the attribute begins with `#[kestrow`.
        EXPECT_EQ(attrs_text({attr}).rfind("#[kestrow", 0), std::string::npos)
            << attrs_text({attr});
    }
}

// Serves as both the item and the text underlined, which makes the expected range the whole item,
// attributes included.
constexpr const char* kItemWide = "#[kestrow::derive(Debug, Serialize)] struct S { a: u8 }";

// An item with several mistakes gets one error, so many rows fix which one wins. A malformed
// `derive` list comes before a malformed `skip_derive` list, unknown helpers before unknown words,
// `derive` words before `skip_derive` words, and the refusal of serialisation after those words.
// The position differs by kind: of two unknown helpers the first is underlined, but of two
// malformed lists of one name the last, and of three formats the third. `varule` is unknown here
// because it belongs on fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsItemAttrs,
    testing::Values(
        RejectCase{"#[kestrow::derive] struct S;", false,
                   "#[kestrow::derive(..)] takes in a comma separated list of identifiers",
                   "#[kestrow::derive]"},
        RejectCase{"#[kestrow::derive = Debug] struct S;", false,
                   "#[kestrow::derive(..)] takes in a comma separated list of identifiers",
                   "#[kestrow::derive = Debug]"},
        // The last bad list of a name is the one reported.
        RejectCase{"#[kestrow::skip_derive(a::B)] #[kestrow::skip_derive(Ord)] "
                   "#[kestrow::skip_derive(\"x\")] struct S;",
                   false,
                   "#[kestrow::skip_derive(..)] takes in a comma separated list of identifiers",
                   "#[kestrow::skip_derive(\"x\")]"},
        // derive is read before skip_derive.
        RejectCase{"#[kestrow::skip_derive(1)] #[kestrow::derive(2)] struct S;", false,
                   "#[kestrow::derive(..)] takes in a comma separated list of identifiers",
                   "#[kestrow::derive(2)]"},
        RejectCase{"#[kestrow::format(A)] #[kestrow::format(B)] #[kestrow::format(C)] struct S;",
                   true, "Can only specify a single VarKestRowFormat via #[kestrow::format(..)]",
                   "#[kestrow::format(C)]"},
        RejectCase{"#[kestrow::format] struct S;", true,
                   "#[kestrow::format(..)] takes in a comma separated list of identifiers",
                   "#[kestrow::format]"},
        RejectCase{
            "#[kestrow::derive(Debug)] #[kestrow::varule(X)] #[kestrow::what] struct S;", false,
            "Found unknown or duplicate attribute for #[make_ule]"
            "\n= note: the attributes of #[make_ule] are `#[kestrow::derive(..)]` and `#[kestrow::skip_derive(..)]`",
            "#[kestrow::varule(X)]"},
        // A name near an accepted one is named.
        RejectCase{
            "#[kestrow::Derive(Debug)] struct S;", true,
            "Found unknown or duplicate attribute for #[make_varule]"
            "\n= help: did you mean `#[kestrow::derive(..)]`?"
            "\n= note: the attributes of #[make_varule] are `#[kestrow::derive(..)]`, `#[kestrow::skip_derive(..)]` and `#[kestrow::format(..)]`",
            "#[kestrow::Derive(Debug)]"},
        RejectCase{
            "#[kestrow::skip_derives(Ord)] struct S;", false,
            "Found unknown or duplicate attribute for #[make_ule]"
            "\n= help: did you mean `#[kestrow::skip_derive(..)]`?"
            "\n= note: the attributes of #[make_ule] are `#[kestrow::derive(..)]` and `#[kestrow::skip_derive(..)]`",
            "#[kestrow::skip_derives(Ord)]"},
        RejectCase{
            "#[kestrow::formt(Index32)] struct S;", true,
            "Found unknown or duplicate attribute for #[make_varule]"
            "\n= help: did you mean `#[kestrow::format(..)]`?"
            "\n= note: the attributes of #[make_varule] are `#[kestrow::derive(..)]`, `#[kestrow::skip_derive(..)]` and `#[kestrow::format(..)]`",
            "#[kestrow::formt(Index32)]"},
        // Unknown helpers are reported before unknown words.
        RejectCase{
            "#[kestrow::derive(Nope)] #[kestrow::other] struct S;", false,
            "Found unknown or duplicate attribute for #[make_ule]"
            "\n= note: the attributes of #[make_ule] are `#[kestrow::derive(..)]` and `#[kestrow::skip_derive(..)]`",
            "#[kestrow::other]"},
        RejectCase{"#[kestrow::derive(Debug)] #[kestrow::derive(Hash, Clone)] struct S;", false,
                   "Found unknown derive attribute for #[make_ule]: #[kestrow::derive(Clone)]",
                   "Clone"},
        // The lazy view is for variable-size records only.
        RejectCase{"#[kestrow::derive(Debug, Lazy)] struct S { a: u8 }", false,
                   "#[kestrow::derive(Lazy)] is for #[make_varule]: a #[make_ule] type has a "
                   "fixed size, and its validation already reads only its own bytes",
                   "Lazy"},
        RejectCase{"#[kestrow::derive(lazy)] struct S;", true,
                   "Found unknown derive attribute for #[make_varule]: #[kestrow::derive(lazy)]",
                   "lazy"},
        RejectCase{"#[kestrow::derive(debug)] struct S;", true,
                   "Found unknown derive attribute for #[make_varule]: #[kestrow::derive(debug)]",
                   "debug"},
        RejectCase{
            "#[kestrow::skip_derive(Ord, ToOwned)] struct S;", false,
            "Found unknown derive attribute for #[make_ule]: #[kestrow::skip_derive(ToOwned)]",
            "ToOwned"},
        RejectCase{"#[kestrow::skip_derive(From)] struct S;", false,
                   "Found unknown derive attribute for #[make_ule]: #[kestrow::skip_derive(From)]",
                   "From"},
        RejectCase{
            "#[kestrow::skip_derive(Debug)] struct S;", true,
            "Found unknown derive attribute for #[make_varule]: #[kestrow::skip_derive(Debug)]",
            "Debug"},
        // Bad derive words are reported before bad skip words.
        RejectCase{"#[kestrow::skip_derive(Hash)] #[kestrow::derive(Ord)] struct S;", false,
                   "Found unknown derive attribute for #[make_ule]: #[kestrow::derive(Ord)]",
                   "Ord"},
        RejectCase{"#[kestrow::derive(Debug)] #[kestrow::format(kestrow::vecs::Index32)] struct S;",
                   false,
                   "Found unknown derive attribute for #[make_ule]: "
                   "#[kestrow::format(kestrow :: vecs :: Index32)]",
                   "kestrow::vecs::Index32"},
        // A format that is one identifier is refused as a path is.
        RejectCase{"#[kestrow::format(Index32)] struct S;", false,
                   "Found unknown derive attribute for #[make_ule]: #[kestrow::format(Index32)]",
                   "Index32"},
        RejectCase{"#[r#kestrow::r#format(r#Index32)] struct S;", false,
                   "Found unknown derive attribute for #[make_ule]: #[kestrow::format(r#Index32)]",
                   "r#Index32"},
        // A raw word is reported as written.
        RejectCase{"#[kestrow::r#derive(r#Clone)] struct S;", true,
                   "Found unknown derive attribute for #[make_varule]: #[kestrow::derive(r#Clone)]",
                   "r#Clone"},
        // Serialisation is refused last, at the whole item.
        RejectCase{kItemWide, false,
                   "#[make_ule] does not support #[kestrow::derive(Serialize, Deserialize)]",
                   kItemWide},
        RejectCase{"#[kestrow::derive(Deserialize)] #[kestrow::skip_derive(Nope)] struct S;", false,
                   "Found unknown derive attribute for #[make_ule]: #[kestrow::skip_derive(Nope)]",
                   "Nope"}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.item); });

// ---- field level --------------------------------------------------------

struct FieldCase {
    const char* item;    // a struct whose first field is examined
    const char* result;  // the identifier found, "" for none, or the error message
    const char* at;      // for an error: the text it underlines
    const char* kept;    // for success: the attributes left on the field
};

class FieldAttrs : public testing::TestWithParam<FieldCase> {};

// One test covers both outcomes; a null `at` in the row marks the case as a success.
TEST_P(FieldAttrs, ExtractsVaruleName) {
    const auto& c = GetParam();
    auto p = parse(c.item);
    // Guards the `[0]` below, which would be out of bounds for a struct without fields.
    ASSERT_FALSE(p.item.fields.list.empty());
    // Taken by reference, so that the attributes removed by the extraction are gone from the list
    // compared afterwards.
    auto& attrs = p.item.fields.list[0].attrs;
    auto result = extract_field_attributes(attrs);
    if (c.at == nullptr) {
        ASSERT_TRUE(result.ok()) << result.error().message;
        // Success has two forms, a name or none. `#[kestrow::varule()]` names nothing and gives
        // none, yet the attribute is still removed.
        EXPECT_EQ(result->has_value() ? (*result)->text : "", c.result);
        EXPECT_EQ(attrs_text(attrs), norm(c.kept));
    } else {
        ASSERT_FALSE(result.ok());
        auto d = diagnostic(result.error(), p.source.spans);
        EXPECT_EQ(d.message, c.result);
        // For too many names the range is that of the second one, whether it stands in the same
        // list, as `B` in `(A, B)`, or in an attribute of its own, as `C`.
        EXPECT_EQ(d.range, test::range_of(c.item, c.at));
    }
}

// At most one name is allowed per field, counted over all its `varule` attributes together. Any
// other `kestrow` helper on a field is an error, and when several are left the first is
// underlined, `x` rather than `y`. Attributes of other tools, such as `serde`, stay in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldAttrs,
    testing::Values(
        FieldCase{"struct S { #[serde(borrow)] a: u8 }", "", nullptr, "#[serde(borrow)]"},
        FieldCase{
            "struct S { /// doc\n#[kestrow::varule(StrULE)] #[serde(borrow)] a: Cow<'a, str> }",
            "StrULE", nullptr, "#[doc = \" doc\"] #[serde(borrow)]"},
        FieldCase{"struct S(#[kestrow::varule()] Vec<u8>);", "", nullptr, ""},
        FieldCase{"struct S { #[r#kestrow::r#varule(StrULE)] a: Box<str> }", "StrULE", nullptr, ""},
        FieldCase{"struct S { #[kestrow::varule(A, B)] a: u8 }",
                  "Found multiple #[kestrow::varule()] on one field", "B", nullptr},
        FieldCase{"struct S { #[kestrow::varule(A)] #[kestrow::varule(C)] a: u8 }",
                  "Found multiple #[kestrow::varule()] on one field", "C", nullptr},
        FieldCase{"struct S { #[kestrow::varule] a: u8 }",
                  "#[kestrow::varule(..)] takes in a comma separated list of identifiers",
                  "#[kestrow::varule]", nullptr},
        FieldCase{"struct S { #[kestrow::derive(Debug)] a: u8 }",
                  "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported",
                  "#[kestrow::derive(Debug)]", nullptr},
        // The count of names is checked before leftover helpers.
        FieldCase{"struct S { #[kestrow::other] #[kestrow::varule(A, B)] a: u8 }",
                  "Found multiple #[kestrow::varule()] on one field", "B", nullptr},
        FieldCase{"struct S { #[kestrow::varule(A)] #[kestrow::x] #[kestrow::y] a: u8 }",
                  "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported",
                  "#[kestrow::x]", nullptr}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.item); });

TEST(KestrowAttributes, ExtractKeepsOrderOfBothLists) {
    auto p = parse("#[a] #[kestrow::x(1)] #[b] #[::kestrow::y] #[c::d] struct S;");
    // This step goes by the path alone: `x` and `y` are no known helpers, but they are moved out
    // all the same, with or without a leading `::`. Judging the names is left to the callers.
    auto helpers = extract_kestrow_attributes(p.item.attrs);
    EXPECT_EQ(attrs_text(helpers), norm("#[kestrow::x(1)] #[::kestrow::y]"));
    EXPECT_EQ(attrs_text(p.item.attrs), norm("#[a] #[b] #[c::d]"));
}

TEST(KestrowAttributes, SingleTokenTreeAttrTakesAnyTokens) {
    auto p = parse("#[kestrow::derive(X)] #[kestrow::format(a = (1, \"s\"), b)] struct S;");
    // The content of the parentheses is returned as one run of tokens, not split at commas or
    // checked for identifiers. Only the attribute of the given name is taken; `derive` stays in
    // the list.
    auto value = extract_single_tt_attr(p.item.attrs, "format");
    ASSERT_TRUE(value.ok());
    ASSERT_TRUE(value->has_value());
    // Two layers to unwrap: the first star opens the result, which may be an error, the second the
    // optional, which is empty when the attribute is absent.
    EXPECT_EQ(to_std(to_string(**value)), norm("a = (1, \"s\"), b"));
    EXPECT_EQ(attrs_text(p.item.attrs), norm("#[kestrow::derive(X)]"));

    // Depends on the call above having removed the attribute: the same question now finds nothing,
    // and that is a success with an empty value, not an error.
    auto none = extract_single_tt_attr(p.item.attrs, "format");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace kestrow::utils
