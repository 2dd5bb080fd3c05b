// Classification of variable-size field types: every recognised shape with
// the four answers the rest of make_varule relies on, and every rejection
// with its exact message.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "make_varule/unsized_field_kind.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/test_support.h"

namespace kestrow::make_varule {
namespace {

using test::norm;
using Kind = UnsizedFieldKind::Kind;

// The answer when a lone path segment fits none of the recognised shapes. A known name is not
// enough: `Cow<str>` lacks its lifetime and `Box<'a, str>` has one too many, and both end here
// just as `u32` does. Rows compare the whole text, so a changed character fails them.
const std::string kIdentityError =
    "Can only automatically detect corresponding VarULE types for path types that are Cow, KestRow, "
    "VarKestRow, Box, String, or Vec";
// The line break and the run of spaces inside this text are part of the expected message and must
// survive reformatting.
const std::string kGenericsError =
    "Can only automatically detect corresponding VarULE types for path types with at most one "
    "lifetime and at most one generic parameter. VarKestRowFormat\n            types are not "
    "currently supported";
const std::string kSingleSegment =
    "Can only automatically detect corresponding VarULE types for path types with a single path "
    "segment";
const std::string kNotAngle =
    "Can only automatically detect corresponding VarULE types for path types with none or angle "
    "bracketed generics";
const std::string kNotPathOrRef =
    "Can only automatically detect corresponding VarULE types for path and reference types";
// A prefix that ends in a space; the rows append the word for what encloses the type, so
// `Box<String>` expects this text followed by `Box`.
const std::string kNonStr =
    "Cannot automatically detect corresponding VarULE type for non-str path type inside a ";
// Also a prefix, used when the inner type is neither a path nor a slice, such as the tuple in
// `Cow<'a, (u8, u8)>` or the array in `Box<[u8; 4]>`.
const std::string kNonSlice =
    "Cannot automatically detect corresponding VarULE type for non-slice/path type inside a ";

// Reports a parse failure without stopping, because the fatal ASSERT macros need a function
// returning void. The caller then goes on with an empty Type, but the test is already marked as
// failed.
Type type_of(const std::string& text) {
    auto ty = parse_type(lex_fixed(text));
    if (!ty) ADD_FAILURE() << "type `" << text << "` did not parse: " << ty.error().message;
    return ty ? std::move(ty).value() : Type{};
}

// Turns the nullable name of a table row into the optional identifier that make takes; a null
// pointer stands for a field without the attribute.
Optional<TokenTree> attr(const char* name) {
    if (name == nullptr) return nullopt;
    return TokenTree::ident(name);
}

// One row of the acceptance table: the input type and attribute, then the answers expected from
// the classified kind. The type and token texts are compared after norm, so spacing in a row does
// not matter.
struct Accepted {
    const char* ty;
    const char* varule_attr;  // the `#[kestrow::varule(...)]` name, or null
    Kind kind;
    const char* varule_ty;
    const char* encodeable_ty;
    const char* value;  // of `self . x`
    // False in the String, Vec and Box rows and true in the others, including a custom `u32` that
    // has no lifetime at all.
    bool has_kest_from;
};

class ClassifyAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(ClassifyAccepts, GivesTheTypesTheCompanionUses) {
    const Accepted& row = GetParam();
    Type ty = type_of(row.ty);
    auto kind = UnsizedFieldKind::make(ty, attr(row.varule_attr));
    // Fatal on purpose: the lines below call value(), which needs a successful result.
    ASSERT_TRUE(kind.ok()) << kind.message();
    EXPECT_EQ(kind.value().kind, row.kind);
    EXPECT_EQ(norm(kind.value().varule_ty()), norm(row.varule_ty));
    EXPECT_EQ(norm(kind.value().encodeable_ty()), norm(row.encodeable_ty));
    EXPECT_EQ(norm(kind.value().encodeable_value(lex_fixed("self . x"))), norm(row.value));
    EXPECT_EQ(kind.value().has_kest_from(), row.has_kest_from);
    // Each kind carries exactly its own parts.
    const UnsizedFieldKind& k = kind.value();
    // These three kinds keep a whole type, while the others keep a `str` or slice description.
    // Exactly one of own() and type() is therefore non-null, and custom() is set in addition to
    // type() for Custom.
    const bool typed =
        row.kind == Kind::KestRow || row.kind == Kind::VarKestRow || row.kind == Kind::Custom;
    EXPECT_EQ(k.own() != nullptr, !typed) << row.ty;
    EXPECT_EQ(k.type() != nullptr, typed) << row.ty;
    EXPECT_EQ(k.custom() != nullptr, row.kind == Kind::Custom) << row.ty;
}

// The two types of a row differ just for Custom, where the attribute names the VarULE type and the
// field's own type stays the encodeable one. The value differs there too: `MyType<'a, u8>` gives
// `& self . x`, while the built-in shapes go through a dereference, `& * self . x`. The
// `std::borrow::Cow` row shows that the attribute also lifts the single-segment rule.
INSTANTIATE_TEST_SUITE_P(
    EveryShape, ClassifyAccepts,
    testing::Values(
        Accepted{"String", nullptr, Kind::Growable, "str", "str", "& * self . x", false},
        Accepted{"Vec<u8>", nullptr, Kind::Growable, "[u8]", "[u8]", "& * self . x", false},
        Accepted{"Vec<(u8, char)>", nullptr, Kind::Growable, "[(u8, char)]", "[(u8, char)]",
                 "& * self . x", false},
        Accepted{"Box<str>", nullptr, Kind::Boxed, "str", "str", "& * self . x", false},
        Accepted{"Box<[u16]>", nullptr, Kind::Boxed, "[u16]", "[u16]", "& * self . x", false},
        Accepted{"Cow<'a, str>", nullptr, Kind::Cow, "str", "str", "& * self . x", true},
        // The order of the lifetime and the type is not looked at.
        Accepted{"Cow<str, 'a>", nullptr, Kind::Cow, "str", "str", "& * self . x", true},
        Accepted{"Cow<'a, [u8]>", nullptr, Kind::Cow, "[u8]", "[u8]", "& * self . x", true},
        Accepted{"VarKestCow<'a, str>", nullptr, Kind::VarKestCow, "str", "str", "& * self . x",
                 true},
        Accepted{"VarKestCow<'a, [u32]>", nullptr, Kind::VarKestCow, "[u32]", "[u32]",
                 "& * self . x", true},
        Accepted{"KestRow<'a, u32>", nullptr, Kind::KestRow, "::kestrow::KestSlice < u32 >",
                 "::kestrow::KestSlice < u32 >", "& * self . x", true},
        Accepted{"VarKestRow<'a, str>", nullptr, Kind::VarKestRow,
                 "::kestrow::VarKestSlice < str >", "::kestrow::VarKestSlice < str >",
                 "& * self . x", true},
        Accepted{"&'a str", nullptr, Kind::Ref, "str", "str", "& * self . x", true},
        Accepted{"&str", nullptr, Kind::Ref, "str", "str", "& * self . x", true},
        Accepted{"&'a mut [u8]", nullptr, Kind::Ref, "[u8]", "[u8]", "& * self . x", true},
        // A raw identifier is the name it spells.
        Accepted{"r#String", nullptr, Kind::Growable, "str", "str", "& * self . x", false},
        Accepted{"r#Vec<u8>", nullptr, Kind::Growable, "[u8]", "[u8]", "& * self . x", false},
        Accepted{"r#Box<r#str>", nullptr, Kind::Boxed, "str", "str", "& * self . x", false},
        Accepted{"r#Cow<'a, [u8]>", nullptr, Kind::Cow, "[u8]", "[u8]", "& * self . x", true},
        Accepted{"r#KestRow<'a, u32>", nullptr, Kind::KestRow, "::kestrow::KestSlice < u32 >",
                 "::kestrow::KestSlice < u32 >", "& * self . x", true},
        Accepted{"&'a r#str", nullptr, Kind::Ref, "str", "str", "& * self . x", true},
        // The attribute has no say over references.
        Accepted{"&'a [u8]", "Y", Kind::Ref, "[u8]", "[u8]", "& * self . x", true},
        // With the attribute, any path is the user's own type, as written.
        Accepted{"MyType<'a, u8>", "MyULE", Kind::Custom, "MyULE", "MyType<'a, u8>", "& self . x",
                 true},
        Accepted{"std::borrow::Cow<'a, str>", "X", Kind::Custom, "X", "std::borrow::Cow<'a, str>",
                 "& self . x", true},
        Accepted{"u32", "Wrapped", Kind::Custom, "Wrapped", "u32", "& self . x", true},
        Accepted{"<T as Tr>::Assoc", "V", Kind::Custom, "V", "<T as Tr>::Assoc", "& self . x",
                 true}),
    [](const auto& info) { return kestrow::test::case_name(info.index, info.param.ty); });

// The message is an owned string because some rows build it by concatenation, as in kNonStr +
// "Box"; a pointer into that temporary would dangle once the row is built.
struct Rejected {
    const char* ty;
    const char* varule_attr;
    std::string message;
};

class ClassifyRejects : public testing::TestWithParam<Rejected> {};

TEST_P(ClassifyRejects, WithTheMessageForItsShape) {
    const Rejected& row = GetParam();
    Type ty = type_of(row.ty);
    auto kind = UnsizedFieldKind::make(ty, attr(row.varule_attr));
    // Stops here on an accepted type, since message() is meaningful just for a failed result.
    ASSERT_FALSE(kind.ok()) << row.ty << " was accepted";
    EXPECT_EQ(kind.message(), row.message);
}

// Several rows could break more than one rule and so fix which message wins. `VarKestRow<'a, str,
// F>` has a known name but two generic parameters, and gets the generics message. `Cow<'a>` gets
// it too, for having no type argument. `Cow<'a, ::str>` passes the outer checks and fails on its
// inner path, so it gets the non-str message with `Cow` appended.
INSTANTIATE_TEST_SUITE_P(EveryMessage, ClassifyRejects,
                         testing::Values(
                             // Fixed-size types: the usual way a field is told to be sized.
                             Rejected{"u32", nullptr, kIdentityError},
                             Rejected{"char", nullptr, kIdentityError},
                             Rejected{"Cow<str>", nullptr, kIdentityError},
                             Rejected{"Box<'a, str>", nullptr, kIdentityError},
                             Rejected{"Vec<'a, u8>", nullptr, kIdentityError},
                             Rejected{"Option<u8>", nullptr, kIdentityError},
                             Rejected{"Rc<'a, str>", nullptr, kIdentityError},
                             Rejected{"std::borrow::Cow<'a, str>", nullptr, kSingleSegment},
                             Rejected{"::std::string::String", nullptr, kSingleSegment},
                             Rejected{"Fn(u8) -> u8", nullptr, kNotAngle},
                             Rejected{"VarKestRow<'a, str, F>", nullptr, kGenericsError},
                             Rejected{"KestRow<'a, u8, 3>", nullptr, kGenericsError},
                             Rejected{"Cow<'a, 'b, str>", nullptr, kGenericsError},
                             Rejected{"Cow<'a>", nullptr, kGenericsError},
                             Rejected{"Vec<Item = u8>", nullptr, kGenericsError},
                             Rejected{"Vec<T: Copy>", nullptr, kGenericsError},
                             Rejected{"Box<String>", nullptr, kNonStr + "Box"},
                             Rejected{"Cow<'a, ::str>", nullptr, kNonStr + "Cow"},
                             Rejected{"VarKestCow<'a, String>", nullptr, kNonStr + "VarKestCow"},
                             Rejected{"Cow<'a, (u8, u8)>", nullptr, kNonSlice + "Cow"},
                             Rejected{"Box<[u8; 4]>", nullptr, kNonSlice + "Box"},
                             Rejected{"&'a u8", nullptr, kNonStr + "reference"},
                             Rejected{"&'a [u8; 4]", nullptr, kNonSlice + "reference"}),
                         [](const auto& info) {
                             // googletest requires test names to be unique and limited to letters,
                             // digits and underscores, so the raw type text cannot serve as one;
                             // the index is passed along with it.
                             return kestrow::test::case_name(info.index, info.param.ty);
                         });

// Everything that is neither a path nor a reference, with or without the
// attribute.
class ClassifyNotPathOrReference : public testing::TestWithParam<const char*> {};

TEST_P(ClassifyNotPathOrReference, IsRejectedEvenWithAnAttribute) {
    Type ty = type_of(GetParam());
    // The cast gives both list elements the type const char*; with a bare nullptr the element type
    // of the braced list could not be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), "MyULE"}) {
        auto kind = UnsizedFieldKind::make(ty, attr(name));
        ASSERT_FALSE(kind.ok()) << GetParam();
        EXPECT_EQ(kind.message(), kNotPathOrRef) << GetParam();
    }
}

// Slices, arrays and tuples are refused here when they are the field's type itself. `[u8]` becomes
// acceptable once something encloses it, as in `Box<[u8]>` or `&'a [u8]`.
INSTANTIATE_TEST_SUITE_P(EveryOtherType, ClassifyNotPathOrReference,
                         testing::Values("(u8, String)", "[u8]", "[u8; 3]", "*const u8", "fn(u8)",
                                         "dyn Tr", "impl Tr", "!", "_", "m!(x)", "()"),
                         [](const auto& info) {
                             return kestrow::test::case_name(info.index, info.param);
                         });

// Calls the inner-type check directly. Its second argument is just the word that ends the error
// message, so passing `Box` here needs no Box around the type.
TEST(OwnULETy, StrMustBeThePlainIdentifier) {
    for (const char* text : {"str", "core::str", "::str", "str<u8>"}) {
        Type ty = type_of(text);
        auto own = OwnULETy::make(ty, "Box");
        // Wrapped in std::string so that the contents are compared, not the addresses of two
        // literals. It holds for the first text; the other three name `str` with a path, a leading
        // `::` or generics and must fail.
        bool plain = std::string(text) == "str";
        ASSERT_EQ(own.ok(), plain) << text;
        if (plain) {
            EXPECT_EQ(own.value().kind, OwnULETy::Kind::Str);
            EXPECT_EQ(norm(own.value().varule_ty()), norm("str"));
        } else {
            EXPECT_EQ(own.message(), kNonStr + "Box") << text;
        }
    }
}

// The element `Option<u8>` is not judged: as a field type it is rejected, but inside a slice it is
// carried through unchanged into the VarULE type.
TEST(OwnULETy, SliceKeepsItsElementAsWritten) {
    Type ty = type_of("[Option<u8>]");
    auto own = OwnULETy::make(ty, "reference");
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(own.value().kind, OwnULETy::Kind::Slice);
    EXPECT_EQ(norm(own.value().varule_ty()), norm("[ Option<u8> ]"));
}

// One lifetime with two type arguments exceeds the limit of one generic parameter, which selects
// the generics message.
TEST(UnsizedFieldKind, GenericsMessageKeepsItsLineBreakAndIndent) {
    Type ty = type_of("VarKestRow<'a, str, ::kestrow::vecs::Index32>");
    auto kind = UnsizedFieldKind::make(ty, nullopt);
    ASSERT_FALSE(kind.ok());
    // The fragment is spelled out again instead of using kGenericsError, so changing the constant
    // and the code together still fails here.
    EXPECT_NE(kind.message().find("VarKestRowFormat\n            types"), std::string::npos)
        << kind.message();
}

}  // namespace
}  // namespace kestrow::make_varule
