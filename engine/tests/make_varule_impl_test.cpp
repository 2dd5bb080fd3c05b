// #[make_varule]: the up-front checks with their spans, the companion
// struct, the order of the whole output, and the encoder, KestFrom and
// optional impls against the code they must emit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_varule/make_varule.h"
#include "make_varule/optional_impls.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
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

// The position of each piece in `text`, which must appear in this order.
void expect_in_order(const std::string& text, const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const auto& piece : pieces) {
        auto found = text.find(squeeze(piece), at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: `" << piece << "`\nin: " << text;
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
const std::string kTupleEnd = "#[make_varule] requires its unsized fields to be at the end for tuple structs";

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
                  "Found unknown derive attribute for #[make_varule]: #[kestrow::derive(Clone)]", "Clone"},
        Rejection{"#[kestrow::skip_derive(Hash)] struct Foo { a: String }",
                  "Found unknown derive attribute for #[make_varule]: #[kestrow::skip_derive(Hash)]", "Hash"},
        // Helper attributes are looked at before the kind of item.
        Rejection{"#[kestrow::varule(X)] enum Foo { A }", "Found unknown or duplicate attribute for #[make_varule]",
                  "#[kestrow::varule(X)]"},
        Rejection{"#[kestrow::format(A)] #[kestrow::format(B)] struct Foo { a: String, b: String }",
                  "Can only specify a single VarKestRowFormat via #[kestrow::format(..)]", "#[kestrow::format(B)]"},
        Rejection{"struct Foo<'a: 'static> { a: &'a str }", kBounds, "<'a: 'static>"},
        Rejection{"struct Foo<'a:> { a: &'a str }", kBounds, "<'a:>"},
        Rejection{"enum Foo { A(String) }", kNotStruct, "enum Foo { A(String) }"},
        Rejection{"pub union Foo { a: u32 }", kNotStruct, "pub union Foo { a: u32 }"},
        Rejection{"struct Foo;", kEmpty, "struct Foo;"},
        Rejection{"struct Foo {}", kEmpty, "struct Foo {}"},
        Rejection{"#[derive(Debug)] struct Foo();", kEmpty, "#[derive(Debug)] struct Foo();"},
        Rejection{"struct Foo { #[kestrow::varule(A, B)] a: Bar }", "Found multiple #[kestrow::varule()] on one field",
                  "B"},
        Rejection{"struct Foo { a: String, #[kestrow::other] b: u32 }",
                  "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported",
                  "#[kestrow::other]"},
        Rejection{"struct Foo { #[kestrow::varule] a: Bar }",
                  "#[kestrow::varule(..)] takes in a comma separated list of identifiers", "#[kestrow::varule]"},
        // No variable-size field: the last field says why it is not one.
        Rejection{"struct Foo { a: u32 }",
                  "Can only automatically detect corresponding VarULE types for path types that are Cow, "
                  "KestRow, VarKestRow, Box, String, or Vec",
                  "a: u32"},
        Rejection{"struct Foo { a: String2, b: (u8, char) }",
                  "Can only automatically detect corresponding VarULE types for path and reference types",
                  "b: (u8, char)"},
        Rejection{"struct Foo(u32, std::string::String);",
                  "Can only automatically detect corresponding VarULE types for path types with a single path "
                  "segment",
                  "std::string::String"},
        Rejection{"struct Foo(String, u32);", kTupleEnd, "String"},
        Rejection{"struct Foo<'a>(u8, &'a str, u32, Vec<u8>);", kTupleEnd, "&'a str"}));

TEST(MakeVarule, FieldErrorsComeAfterTheEmptinessCheckButBeforeClassification) {
    // A bad field attribute wins over a struct with no variable-size field.
    auto e = expand("struct Foo { a: u32, #[kestrow::nope] b: u32 }");
    auto d = test::find_compile_error(e.out, e.source.spans);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->message, "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported");
}

// ---- the companion and the order of the output -----------------------------

TEST(MakeVarule, WorkedExampleInOutputOrder) {
    auto e = expand("pub struct Foo<'a> { pub a: u32, pub name: Cow<'a, str> }");
    EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    expect_in_order(
        e.text,
        {"pub struct Foo<'a> { pub a: u32, pub name: Cow<'a, str> }",
         "#[repr(C, packed)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See [`Foo`] for "
         "documentation.\"] #[allow(missing_docs)] pub struct FooULE { pub a: <u32 as kestrow::ule::AsULE>::ULE, "
         "pub name: str }",
         "unsafe impl < 'a > kestrow::ule::EncodeAsVarULE < FooULE > for Foo < 'a >",
         "unsafe impl < 'a > kestrow::ule::EncodeAsVarULE < FooULE > for & '_ Foo < 'a >",
         "impl < 'a > kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , FooULE > for Foo < 'a >",
         "impl < 'a > From < & 'a FooULE > for Foo < 'a >",
         "const __IMPL_VarULE_FOR_FooULE_ULE_SIZE: usize = 0 + ::core::mem::size_of::<<u32 as "
         "kestrow::ule::AsULE>::ULE>();",
         "unsafe impl kestrow::ule::VarULE for FooULE", "impl core::cmp::PartialOrd for FooULE",
         "impl core::cmp::Ord for FooULE", "impl core::cmp::PartialEq for FooULE", "impl core::cmp::Eq for FooULE",
         "impl<'a> kestrow::maps::KestMapKV<'a> for FooULE",
         "impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE"});
    // One field: the tail is validated by its own type, no getters.
    EXPECT_FALSE(contains(e.text, "impl FooULE {"));
    EXPECT_FALSE(contains(e.text, "MultiFieldsULE"));
    EXPECT_TRUE(contains(e.text, "<str as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;"));
}

struct CompanionCase {
    const char* source;
    const char* companion;  // as emitted, from `#[repr` to the end of the struct
};

class MakeVaruleCompanion : public testing::TestWithParam<CompanionCase> {};

TEST_P(MakeVaruleCompanion, StoresFixedFieldsFirstThenTheTail) {
    auto e = expand(GetParam().source);
    EXPECT_TRUE(contains(e.text, GetParam().companion)) << e.text;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MakeVaruleCompanion,
    testing::Values(
        // Named fields may put the variable-size field first; it still goes last.
        CompanionCase{"struct Foo { s: String, n: u32 }",
                      "#[repr(C, packed)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See "
                      "[`Foo`] for documentation.\"] #[allow(missing_docs)] struct FooULE { n: <u32 as "
                      "kestrow::ule::AsULE>::ULE, s: str }"},
        CompanionCase{"pub(crate) struct Foo { pub(crate) name: String }",
                      "#[repr(transparent)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See "
                      "[`Foo`] for documentation.\"] #[allow(missing_docs)] pub(crate) struct FooULE { "
                      "pub(crate) name: str }"},
        // The repr counts the user's fields, not the companion's.
        CompanionCase{"struct Foo { a: String, b: Vec<u8> }",
                      "#[repr(C, packed)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See "
                      "[`Foo`] for documentation.\"] #[allow(missing_docs)] struct FooULE { unsized_fields : "
                      "kestrow::ule::MultiFieldsULE :: < 2usize , kestrow::vecs::Index16 > }"},
        CompanionCase{"pub struct Foo(pub u32, char, pub Box<[u16]>);",
                      "#[repr(C, packed)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See "
                      "[`Foo`] for documentation.\"] #[allow(missing_docs)] pub struct FooULE(pub <u32 as "
                      "kestrow::ule::AsULE>::ULE, <char as kestrow::ule::AsULE>::ULE, pub [ u16 ]);"},
        CompanionCase{"struct Foo(u8, String, Vec<u8>);",
                      "#[repr(C, packed)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See "
                      "[`Foo`] for documentation.\"] #[allow(missing_docs)] struct FooULE(<u8 as "
                      "kestrow::ule::AsULE>::ULE, kestrow::ule::MultiFieldsULE :: < 2usize , "
                      "kestrow::vecs::Index16 >);"},
        CompanionCase{"#[kestrow::format(kestrow::vecs::Index32)] struct Foo { a: String, b: String }",
                      "struct FooULE { unsized_fields : kestrow::ule::MultiFieldsULE :: < 2usize , "
                      "kestrow::vecs::Index32 > }"},
        CompanionCase{"struct Foo { #[kestrow::varule(MyULE)] c: MyType }",
                      "#[repr(transparent)] #[doc = \"[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See "
                      "[`Foo`] for documentation.\"] #[allow(missing_docs)] struct FooULE { c: MyULE }"}));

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

TEST(MakeVarule, SeveralFieldsGetGettersAndTheMultiFieldValidator) {
    auto e = expand("struct Foo { a: String, b: Vec<u8> }");
    EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << e.text;
    expect_in_order(e.text, {"struct FooULE", "impl FooULE { # [ doc = \"Access the VarULE type behind the unsized `a` field\" ] pub fn a",
                             "pub fn b < 'a >", "unsafe impl kestrow::ule::EncodeAsVarULE < FooULE > for Foo",
                             "unsafe impl kestrow::ule::VarULE for FooULE",
                             "let multi = kestrow::ule::MultiFieldsULE :: < 2usize , kestrow::vecs::Index16 > :: "
                             "parse_bytes ( last_field_bytes ) ? ;"});
    // The multi-field validator replaces the tail type's own.
    EXPECT_FALSE(contains(e.text, "as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)"));
    // String and Vec cannot be lent out: no KestFrom, no From.
    EXPECT_FALSE(contains(e.text, "fn kest_from ("));
    EXPECT_FALSE(contains(e.text, "fn from ("));
}

// ---- EncodeAsVarULE ------------------------------------------------------

std::string sized_write(const char* prev, const char* size, const char* acc, const char* ty) {
    std::string p = prev, s = size, a = acc, t = ty;
    return "# [ allow ( clippy :: indexing_slicing ) ] let out = & mut dst [ " + p + " .. " + p + " + " + s +
           " ] ; let unaligned = kestrow :: ule :: AsULE :: to_unaligned ( self . " + a +
           " ) ; let unaligned_slice = & [ unaligned ] ; let src = << " + t +
           " as kestrow :: ule :: AsULE > :: ULE as kestrow :: ule :: ULE > :: slice_as_bytes ( unaligned_slice ) "
           "; out . copy_from_slice ( src ) ;";
}

std::string encode_impls(const std::string& header_lt, const std::string& name_lt, const std::string& len,
                         const std::string& write_body) {
    const std::string as_slices =
        "fn encode_var_ule_as_slices < R > ( & self , cb : impl FnOnce ( & [ & [ u8 ] ] ) -> R ) -> R { "
        "unreachable ! ( \"other two methods implemented\" ) }";
    return "unsafe impl " + header_lt + " kestrow::ule::EncodeAsVarULE < FooULE > for Foo " + name_lt + " { " +
           as_slices + " fn encode_var_ule_len ( & self ) -> usize { " + len +
           " } fn encode_var_ule_write ( & self , mut dst : & mut [ u8 ] ) { debug_assert_eq ! ( self . "
           "encode_var_ule_len ( ) , dst . len ( ) ) ; " +
           write_body + " } } unsafe impl " + header_lt + " kestrow::ule::EncodeAsVarULE < FooULE > for & '_ Foo " +
           name_lt + " { " + as_slices +
           " fn encode_var_ule_len ( & self ) -> usize { ( * * self ) . encode_var_ule_len ( ) } fn "
           "encode_var_ule_write ( & self , mut dst : & mut [ u8 ] ) { ( * * self ) . encode_var_ule_write ( dst ) "
           "} }";
}

TEST(MakeVaruleEncodeImpl, WritesFixedFieldsAtTheirOffsetsThenTheTail) {
    auto e = expand("struct Foo { a: u32, b: char, c: String }");
    std::string len =
        "::core::mem::size_of :: << u32 as kestrow::ule::AsULE > :: ULE > ( ) + ::core::mem::size_of :: << char "
        "as kestrow::ule::AsULE > :: ULE > ( ) + < str as kestrow::ule::EncodeAsVarULE < str >> :: "
        "encode_var_ule_len ( & * self . c , )";
    std::string body =
        "const ZERO : usize = 0 ; ; const SIZE_0 : usize = :: core :: mem :: size_of :: < < u32 as "
        "kestrow::ule::AsULE > :: ULE > ( ) ; const OFFSET_0 : usize = ZERO + SIZE_0 ; " +
        sized_write("ZERO", "SIZE_0", "a", "u32") +
        " ; ; const SIZE_1 : usize = :: core :: mem :: size_of :: < < char as kestrow::ule::AsULE > :: ULE > ( ) "
        "; const OFFSET_1 : usize = OFFSET_0 + SIZE_1 ; " +
        sized_write("OFFSET_0", "SIZE_1", "b", "char") +
        " ; # [ allow ( clippy :: indexing_slicing ) ] let out = & mut dst [ OFFSET_1 .. ] ; < str as "
        "kestrow::ule::EncodeAsVarULE < str >> :: encode_var_ule_write ( & * self . c , out )";
    EXPECT_TRUE(contains(e.text, encode_impls("", "", len, body))) << e.text;
}

TEST(MakeVaruleEncodeImpl, WithoutFixedFieldsTheTailStartsAtZero) {
    auto e = expand("struct Foo<'a> { c: &'a str }");
    std::string tail = "< str as kestrow::ule::EncodeAsVarULE < str >> :: ";
    std::string body =
        "const ZERO : usize = 0 ; # [ allow ( clippy :: indexing_slicing ) ] let out = & mut dst [ ZERO .. ] ; " +
        tail + "encode_var_ule_write ( & * self . c , out )";
    EXPECT_TRUE(contains(e.text, encode_impls("< 'a >", "< 'a >", tail + "encode_var_ule_len ( & * self . c , )",
                                              body)))
        << e.text;
}

TEST(MakeVaruleEncodeImpl, FixedFieldAfterTheTailIsStillWrittenFirst) {
    auto e = expand("struct Foo { s: String, n: u16 }");
    EXPECT_TRUE(contains(e.text, sized_write("ZERO", "SIZE_0", "n", "u16"))) << e.text;
    EXPECT_TRUE(contains(e.text, "let out = & mut dst [ OFFSET_0 .. ] ;"));
}

// ---- KestFrom and From ---------------------------------------------------

const char* kKestFromS =
    "impl < 'a > kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , T > for S < 'a > { fn kest_from ( "
    "other : & 'a T ) -> Self { Self { a : < u32 as kestrow::ule::AsULE > :: from_unaligned ( other . a ) , b : "
    "< Cow < 'a , str > as kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , str >> :: kest_from ( & "
    "other . b ) } } }";
const char* kFromS =
    "impl < 'a > From < & 'a T > for S < 'a > { fn from ( other : & 'a T ) -> Self { < Self as kestrow :: "
    "__kestrow_internal_reexport :: KestFrom < 'a , T >> :: kest_from ( other ) } }";

TEST(MakeVaruleKestFrom, BorrowsTheTailAndUnalignsTheRest) {
    auto e = expand("struct S<'a> { a: u32, b: Cow<'a, str> }", "T");
    EXPECT_TRUE(contains(e.text, std::string(kKestFromS) + " " + kFromS)) << e.text;
}

TEST(MakeVaruleKestFrom, SkipFromKeepsKestFrom) {
    auto e = expand("#[kestrow::skip_derive(From)] struct S<'a> { a: u32, b: Cow<'a, str> }", "T");
    EXPECT_TRUE(contains(e.text, kKestFromS)) << e.text;
    EXPECT_FALSE(contains(e.text, "From < & 'a T >"));
}

TEST(MakeVaruleKestFrom, TupleStructBuildsWithParentheses) {
    auto e = expand("struct S<'a>(u32, &'a str);", "T");
    EXPECT_TRUE(contains(e.text,
                         "Self ( < u32 as kestrow::ule::AsULE > :: from_unaligned ( other . 0 ) , < & 'a str as "
                         "kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , str >> :: kest_from ( & other . "
                         "1 ) )"))
        << e.text;
}

TEST(MakeVaruleKestFrom, OwningFieldsGetNoConversionWithOrWithoutLifetime) {
    for (const char* source : {"struct S<'a> { a: &'a str, b: Vec<u8> }", "struct S { a: u8, b: String }"}) {
        auto e = expand(source, "T");
        EXPECT_FALSE(test::find_compile_error(e.out, e.source.spans).has_value()) << source;
        EXPECT_FALSE(contains(e.text, "fn kest_from (")) << source;
        EXPECT_FALSE(contains(e.text, "fn from (")) << source;
    }
}

TEST(MakeVaruleKestFrom, BorrowableWithoutLifetimeIsAnErrorInsideACompleteOutput) {
    const std::string source = "#[kestrow::skip_derive(From)] struct S { x: u8, #[kestrow::varule(V)] c: Mine }";
    auto e = expand(source, "T");
    auto d = test::find_compile_error(e.out, e.source.spans);
    ASSERT_TRUE(d.has_value()) << e.text;
    EXPECT_EQ(d->message, "Can only generate KestFrom impls for types with lifetimes");
    EXPECT_EQ(d->range, test::range_of(source, source));
    // The error stands where the conversions would, between encoder and VarULE.
    expect_in_order(e.text, {"struct S { x: u8, c: Mine }", "struct T", "EncodeAsVarULE < T > for & '_ S",
                             "compile_error", "unsafe impl kestrow::ule::VarULE for T", "PartialEq for T"});
}

// ---- optional implementations --------------------------------------------

const std::string kOrd =
    "impl core::cmp::PartialOrd for FooULE { fn partial_cmp(&self, other: &Self) -> "
    "Option<core::cmp::Ordering> { Some(self.cmp(other)) } } "
    "impl core::cmp::Ord for FooULE { fn cmp(&self, other: &Self) -> core::cmp::Ordering { let this = <Foo as "
    "kestrow::__kestrow_internal_reexport::KestFrom<FooULE>>::kest_from(self); let other = <Foo as "
    "kestrow::__kestrow_internal_reexport::KestFrom<FooULE>>::kest_from(other); <Foo as "
    "core::cmp::Ord>::cmp(&this, &other) } }";
const std::string kEq =
    "impl core::cmp::PartialEq for FooULE { fn eq(&self, other: &Self) -> bool { <Self as "
    "kestrow::ule::VarULE>::as_bytes(&self) == <Self as kestrow::ule::VarULE>::as_bytes(&other) } } "
    "impl core::cmp::Eq for FooULE {}";
const std::string kMapKV =
    "impl<'a> kestrow::maps::KestMapKV<'a> for FooULE { type Container = kestrow::VarKestRow<'a, FooULE>; type "
    "Slice = kestrow::VarKestSlice<FooULE>; type GetType = FooULE; type OwnedType = "
    "kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>; }";
const std::string kSerialize =
    "impl kestrow::__kestrow_internal_reexport::serde::Serialize for FooULE { fn serialize<S>(&self, "
    "serializer: S) -> Result<S::Ok, S::Error> where S: kestrow::__kestrow_internal_reexport::serde::Serializer "
    "{ if serializer.is_human_readable() { let this = <Foo as "
    "kestrow::__kestrow_internal_reexport::KestFrom<FooULE>>::kest_from(self); <Foo as "
    "kestrow::__kestrow_internal_reexport::serde::Serialize>::serialize(&this, serializer) } else { "
    "serializer.serialize_bytes(kestrow::ule::VarULE::as_bytes(self)) } } }";
const std::string kDeserialize =
    "impl<'de> kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for "
    "kestrow::__kestrow_internal_reexport::boxed::Box<FooULE> { fn deserialize<D>(deserializer: D) -> "
    "Result<Self, D::Error> where D: kestrow::__kestrow_internal_reexport::serde::Deserializer<'de> { if "
    "deserializer.is_human_readable() { let this = <Foo as "
    "kestrow::__kestrow_internal_reexport::serde::Deserialize>::deserialize(deserializer)?; "
    "Ok(kestrow::ule::encode_varule_to_box(&this)) } else { let deserialized = "
    "<&FooULE>::deserialize(deserializer)?; Ok(kestrow::ule::VarULE::to_boxed(deserialized)) } } } "
    "impl<'a, 'de: 'a> kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for &'a FooULE { fn "
    "deserialize<D>(deserializer: D) -> Result<Self, D::Error> where D: "
    "kestrow::__kestrow_internal_reexport::serde::Deserializer<'de> { if !deserializer.is_human_readable() { "
    "let bytes = <&[u8]>::deserialize(deserializer)?; <FooULE as "
    "kestrow::ule::VarULE>::parse_bytes(bytes).map_err(kestrow::__kestrow_internal_reexport::serde::de::Error::"
    "custom) } else { Err(kestrow::__kestrow_internal_reexport::serde::de::Error::custom(\"&FooULE can only "
    "deserialize in zero-copy ways\")) } } }";
const std::string kDebug =
    "impl core::fmt::Debug for FooULE { fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result { let "
    "this = <Foo as kestrow::__kestrow_internal_reexport::KestFrom<FooULE>>::kest_from(self); <Foo as "
    "core::fmt::Debug>::fmt(&this, f) } }";
const std::string kToOwned =
    "impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE { type Owned = "
    "kestrow::__kestrow_internal_reexport::boxed::Box<Self>; fn to_owned(&self) -> Self::Owned { "
    "kestrow::ule::encode_varule_to_box(self) } }";
const std::string kHash =
    "impl core::hash::Hash for FooULE { fn hash<H>(&self, state: &mut H) "
    "where H: core::hash::Hasher { state.write(<FooULE as kestrow::ule::VarULE>::as_bytes(&self)); } }";

struct OptionalCase {
    const char* what;
    utils::KestRowAttrs attrs;
    std::string expected;
};

class MakeVaruleOptionalImpls : public testing::TestWithParam<OptionalCase> {};

TEST_P(MakeVaruleOptionalImpls, ExactlyTheAskedForImplsInOrder) {
    auto out = make_optional_impls(TokenTree::ident("Foo"), TokenTree::ident("FooULE"), GetParam().attrs);
    EXPECT_EQ(norm(out), norm(GetParam().expected));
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
    testing::Values(OptionalCase{"defaults", {}, kOrd + " " + kEq + " " + kMapKV + " " + kToOwned},
                    OptionalCase{"all skipped", skip_all(), kEq},
                    OptionalCase{"all derived", derive_all(),
                                 kOrd + " " + kEq + " " + kMapKV + " " + kSerialize + " " + kDeserialize + " " +
                                     kDebug + " " + kToOwned + " " + kHash},
                    OptionalCase{"deserialize alone", only_deserialize(), kEq + " " + kDeserialize}),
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
    expect_in_order(e.text, {"unsafe impl kestrow::ule::VarULE for FooULE", "PartialOrd for FooULE",
                             "PartialEq for FooULE", "Serialize for FooULE", "Deserialize<'de> for "
                             "kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>",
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
