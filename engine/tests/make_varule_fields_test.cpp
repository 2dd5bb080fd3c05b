// The variable-size tail: its declaration in the companion, the getters of a
// multi-field tail, and the length, write, validation and KestFrom code.
// Positions and VarULE types must agree between getters, encoder and
// validator, which several cases below check side by side.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "make_varule/unsized_fields.h"
#include "syntax/error.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/test_support.h"

namespace kestrow::make_varule {
namespace {

// Spliced user tokens keep the spacing they were written with (a `>` before
// a `,` is joint), so both sides are printed, re-lexed and printed again.
std::string norm(const TokenStream& tokens) { return test::norm(test::norm(tokens)); }
// For expected texts and for strings already printed. The call must stay qualified: an unqualified
// norm would pick this same overload and recurse without end.
std::string norm(const std::string& text) { return test::norm(text); }

// A struct's variable-size fields, classified as make_varule does. The item
// is kept alive (and in place) for the borrowed field descriptions.
struct Tail {
    // Held by pointer so that moving a Tail leaves the Item at its address. It is declared before
    // the fields that borrow from it, and so is destroyed after them.
    std::unique_ptr<Item> item;
    // Stays empty when tail_of fails; in that case a test failure has already been recorded.
    std::optional<UnsizedFields> fields;
};

// Parses a struct, classifies its fields and builds the tail from those that qualify. `format` is
// the text of an index format to use in place of the default, and `custom` names the VarULE type
// for a field called `c`.
Tail tail_of(const std::string& item_text, std::optional<std::string> format = std::nullopt,
             std::optional<std::string> custom = std::nullopt) {
    Tail tail;
    auto parsed = parse_item(lex_fixed(item_text));
    if (!parsed) {
        ADD_FAILURE() << "item did not parse: " << parsed.error().message;
        return tail;
    }
    // The item must reach its final place on the heap before the loop below, because the
    // descriptions made there refer to its fields.
    tail.item = std::make_unique<Item>(std::move(parsed).value());
    Vec<UnsizedField> unsized;
    const auto& list = tail.item->fields.list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // `custom` marks the field named `c` as a user VarULE type.
        Optional<TokenTree> ident;
        // Tuple fields have no identifier, so its presence is tested before its text is read.
        if (custom && list[i].ident && list[i].ident->text == "c")
            ident = TokenTree::ident(*custom);
        // `i` is the position in the whole struct, not in the tail; it later shows up in names
        // such as `value_1` and `field_1`.
        auto f = UnsizedField::make(list[i], i, ident);
        // A failed classification is how a sized field is told apart, so it is skipped and not
        // reported. In `{ a: u32, name: String }` the `u32` drops out and `name` becomes tail
        // entry 0 with struct index 1. Struct order is kept.
        if (f.ok()) unsized.push_back(std::move(f).value());
    }
    Optional<TokenStream> fmt;
    if (format) fmt = lex_fixed(*format);
    auto made = UnsizedFields::make(std::move(unsized), std::move(fmt));
    if (!made) {
        ADD_FAILURE() << "no unsized field: " << made.error().message;
        return tail;
    }
    tail.fields.emplace(std::move(made).value());
    return tail;
}

// Ends each initialiser with a newline, so that a comparison also fixes how many there are and
// where one stops and the next begins.
std::string kest_from_setters(const UnsizedFields& fields) {
    Vec<TokenStream> inits;
    fields.push_kest_from_setters(lex_fixed("'a"), inits);
    std::string out;
    for (const auto& init : inits) out += norm(init) + "\n";
    return out;
}

// Entry 0 of the tail has struct index 1, hence `value_1` in the expected code. The empty argument
// list still leaves `( value_1 , )`.
TEST(UnsizedField, EncodeFuncEndsInACommaWithoutArguments) {
    auto tail = tail_of("struct S { a: u32, name: String }");
    const UnsizedField& name = tail.fields->fields()[0];
    EXPECT_EQ(name.field.index, 1u);
    EXPECT_EQ(
        norm(name.encode_func(lex_fixed("encode_var_ule_len"), {})),
        norm(
            "< str as ::kestrow::ule::EncodeAsVarULE < str >> :: encode_var_ule_len ( value_1 , )"));
    auto [ety, value] = name.encodeable_tokens();
    EXPECT_EQ(norm(ety), norm("str"));
    EXPECT_EQ(norm(value), norm("& * self . name"));
    EXPECT_EQ(norm(name.read()), norm("let value_1 : & str = & * self . name ;"));
}

// With a single variable-size field no container is generated: the companion holds the `str`
// directly under the field's own name and visibility. That is why no getters are expected.
TEST(UnsizedFields, OneNamedFieldIsItsOwnTail) {
    auto tail = tail_of("struct S { a: u32, pub name: String }");
    const UnsizedFields& f = *tail.fields;
    EXPECT_EQ(norm(f.varule_vis()), norm("pub"));
    EXPECT_EQ(norm(f.varule_setter()), norm("name :"));
    EXPECT_EQ(norm(f.varule_ty()), norm("str"));
    EXPECT_EQ(norm(f.varule_accessor()), norm("name"));
    EXPECT_FALSE(f.maybe_getters().has_value());
    EXPECT_FALSE(f.has_kest_from());
    EXPECT_EQ(norm(f.encode_reads()), norm("let value_1 : & str = & * self . name ;"));
    // The runtime measures and writes the one field from its read; its own
    // VarULE type is the tail, and validates it, called directly.
    EXPECT_EQ(norm(f.readings()), norm("( value_1 , )"));
    auto layout = f.tail({});
    EXPECT_EQ(norm(layout.type), norm("str"));
    EXPECT_EQ(norm(layout.names), norm("\"name\" ,"));
    // A lone field brings its own validation expression, unlike the two-field tail further down,
    // which expects none. The ASSERT guards the dereference that follows.
    ASSERT_TRUE(layout.written_check.has_value());
    EXPECT_EQ(norm(*layout.written_check),
              norm("<str as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)"));
}

// A tuple field has no name to set, so the setter is empty, and the accessor is the struct
// position: the `u32` takes 0 and the Vec is reached as 1.
TEST(UnsizedFields, OneTupleFieldIsReachedByPosition) {
    auto tail = tail_of("struct S(u32, pub Vec<u8>);");
    const UnsizedFields& f = *tail.fields;
    EXPECT_EQ(norm(f.varule_vis()), norm("pub"));
    EXPECT_EQ(norm(f.varule_setter()), "");
    EXPECT_EQ(norm(f.varule_ty()), norm("[ u8 ]"));
    EXPECT_EQ(norm(f.varule_accessor()), norm("1"));
}

// Two sized fields come first, so the borrowed slice is read from `other . 2`. With no container
// in between, the initialiser takes a reference to the field itself and calls no getter.
TEST(UnsizedFields, OneBorrowedTupleFieldLendsFromItsPosition) {
    auto tail = tail_of("struct S<'a>(u32, char, &'a [u8]);");
    EXPECT_TRUE(tail.fields->has_kest_from());
    EXPECT_EQ(
        kest_from_setters(*tail.fields),
        norm(
            "< & 'a [ u8 ] as :: kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , [ u8 ] >> :: "
            "kest_from ( & other . 2 )") +
            "\n");
}

// The worked pair of fields: a Cow and a KestRow behind an Index16 tail.
class UnsizedFieldsTwo : public testing::Test {
protected:
    // Must stay declared before `f`, since members are initialised in declaration order and `f`
    // refers into this object.
    Tail tail = tail_of("struct S<'a> { x: u8, a: Cow<'a, str>, b: KestRow<'a, u32> }");
    const UnsizedFields& f = *tail.fields;
    // `2usize` is the number of variable-size fields, not of struct fields; `x` is not counted.
    // Index16 is what appears when no format is given.
    const std::string multi =
        "::kestrow::ule::MultiFieldsULE :: < 2usize , ::kestrow::vecs::Index16 >";
    // The sized `x` holds struct position 0, so the reads of `a` and `b` are named `value_1` and
    // `value_2`, although their tail positions are 0 and 1.
    const std::string len_0 =
        "< str as ::kestrow::ule::EncodeAsVarULE < str >> :: encode_var_ule_len ( value_1 , )";
    const std::string len_1 =
        "< ::kestrow::KestSlice < u32 > as ::kestrow::ule::EncodeAsVarULE < ::kestrow::KestSlice < u32 > >> :: "
        "encode_var_ule_len ( value_2 , )";
};

// Neither field keeps a place of its own in the companion. Both lie in one member called
// `unsized_fields`, which has no visibility of its own and is reached through the getters.
TEST_F(UnsizedFieldsTwo, ShareOnePrivateContainer) {
    EXPECT_EQ(norm(f.varule_vis()), "");
    EXPECT_EQ(norm(f.varule_setter()), norm("unsized_fields :"));
    EXPECT_EQ(norm(f.varule_ty()), norm(multi));
    EXPECT_EQ(norm(f.varule_accessor()), norm("unsized_fields"));
    EXPECT_TRUE(f.has_kest_from());
}

TEST_F(UnsizedFieldsTwo, EachFieldIsReadOnceAsItsEncodeableType) {
    EXPECT_EQ(
        norm(f.encode_reads()),
        norm("let value_1 : & str = & * self . a ; let value_2 : & ::kestrow::KestSlice < u32 > = "
             "& * self . b ;"));
}

// The runtime measures, writes and validates the fields: the list of their
// VarULE types, in position order, behind the container, and the tuple of
// their reads in the same order.
TEST_F(UnsizedFieldsTwo, TheRuntimeTakesTheListOfTheFieldsTypes) {
    EXPECT_EQ(norm(f.readings()), norm("( value_1 , value_2 , )"));
    auto layout = f.tail({});
    // The list is carried as the parameters of a function type, one reference per field. Their
    // order is the tail order and has to match the tuple of readings above, because each value is
    // paired with its type by position.
    EXPECT_EQ(norm(layout.type), norm("::kestrow::__kestrow_internal_reexport::InFields < " +
                                      multi + " , fn(&str, & ::kestrow::KestSlice<u32> ,) >"));
    EXPECT_FALSE(layout.written_check.has_value());
}

// Past the runtime's longest list the tail is measured, written and
// validated field by field, each at its position as its own type.
TEST(UnsizedFields, ThirteenFieldsAreWrittenOut) {
    // All thirteen fields are Strings with no sized field before them, so struct and tail
    // positions coincide and one number `n` serves for both `value_n` and the index.
    std::string fields;
    for (int i = 0; i < 13; ++i) fields += "f" + std::to_string(i) + ": String, ";
    auto tail = tail_of("struct S { " + fields + "}");
    const UnsizedFields& f = *tail.fields;
    EXPECT_FALSE(f.in_runtime());
    auto layout = f.tail({});
    // Needed before the dereference below, and the reverse of the two-field case: here the
    // validation code is written out.
    ASSERT_TRUE(layout.written_check.has_value());
    const std::string check = norm(*layout.written_check);
    const std::string write = norm(f.encode_write(lex_fixed("out")));
    const std::string len = norm(f.encode_len());
    // Looks for each field in all three pieces of code. For i = 12 that means `validate_field` and
    // `set_field_at` at `12usize`, and a length call on `value_12`.
    for (int i = 0; i < 13; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NE(check.find(norm("validate_field :: < str > ( " + n + "usize ) ?")),
                  std::string::npos)
            << i;
        EXPECT_NE(
            write.find(norm("set_field_at :: < str , str > ( " + n + "usize , value_" + n + " )")),
            std::string::npos)
            << i;
        EXPECT_NE(len.find(norm("encode_var_ule_len ( value_" + n + " , )")), std::string::npos)
            << i;
    }
}

// The getters use tail positions, `0usize` for `a` and `1usize` for `b`, with the same types as
// the encoder's list. The read is unchecked in the generated code, so a position or type that
// disagreed with the writer would misread the bytes.
TEST_F(UnsizedFieldsTwo, GettersReadTheSamePositionsAndTypes) {
    auto getters = f.maybe_getters();
    ASSERT_TRUE(getters.has_value());
    EXPECT_EQ(
        norm(*getters),
        norm(
            "# [ doc = \"Access the VarULE type behind the unsized `a` field\" ] pub fn a < 'a > ( & 'a "
            "self ) -> & 'a str { unsafe { self . unsized_fields . get_field :: < str > ( 0usize ) } }"
            "# [ doc = \"Access the VarULE type behind the unsized `b` field\" ] pub fn b < 'a > ( & 'a "
            "self ) -> & 'a ::kestrow::KestSlice < u32 > { unsafe { self . unsized_fields . get_field :: "
            "< ::kestrow::KestSlice < u32 > > ( 1usize ) } }"));
}

// The companion has no members `a` and `b` to borrow from, so the initialisers call `other . a (
// )` and `other . b ( )`. The target is the field's type as written, and the source is its VarULE
// type.
TEST_F(UnsizedFieldsTwo, KestFromGoesThroughTheGetters) {
    EXPECT_EQ(
        kest_from_setters(f),
        norm(
            "a : < Cow < 'a , str > as :: kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , str >> "
            ":: kest_from ( & other . a ( ) )") +
            "\n" +
            norm(
                "b : < KestRow < 'a , u32 > as :: kestrow :: __kestrow_internal_reexport :: KestFrom < 'a , "
                "::kestrow::KestSlice < u32 > >> :: kest_from ( & other . b ( ) )") +
            "\n");
}

TEST(UnsizedFields, FormatReplacesIndex16Everywhere) {
    auto tail = tail_of("struct S { a: String, b: Vec<u8> }", "::kestrow::vecs::Index32");
    const UnsizedFields& f = *tail.fields;
    const std::string multi =
        norm("::kestrow::ule::MultiFieldsULE :: < 2usize , ::kestrow::vecs::Index32 >");
    // Checks both places that spell the container, the companion's member type and the layout type
    // given to the runtime. If just one followed the format, the two would describe different
    // layouts.
    for (const std::string& code : {norm(f.varule_ty()), norm(f.tail({}).type)}) {
        EXPECT_NE(code.find(multi), std::string::npos) << code;
        EXPECT_EQ(code.find("Index16"), std::string::npos) << code;
    }
}

// The two numberings differ here: the String is struct field 1 but tail entry 0, which gives
// `field_1` reading `0usize`, and the Vec gives `field_2` reading `1usize`. Both go through `self
// . 1`, as the container takes the place of the first variable-size field.
TEST(UnsizedFields, TupleGettersAreNumberedByStructPositionAndIndexedByTailPosition) {
    auto tail = tail_of("struct S(u32, String, Vec<u8>);");
    const UnsizedFields& f = *tail.fields;
    EXPECT_EQ(norm(f.varule_accessor()), norm("1"));
    EXPECT_EQ(norm(f.varule_setter()), "");
    EXPECT_EQ(norm(f.varule_ty()),
              norm("::kestrow::ule::MultiFieldsULE :: < 2usize , ::kestrow::vecs::Index16 >"));
    EXPECT_EQ(
        norm(*f.maybe_getters()),
        norm(
            "# [ doc = \"Access the VarULE type behind tuple struct field #1\" ] pub fn field_1 < 'a > ( & "
            "'a self ) -> & 'a str { unsafe { self . 1 . get_field :: < str > ( 0usize ) } }"
            "# [ doc = \"Access the VarULE type behind tuple struct field #2\" ] pub fn field_2 < 'a > ( & "
            "'a self ) -> & 'a [ u8 ] { unsafe { self . 1 . get_field :: < [ u8 ] > ( 1usize ) } }"));
    EXPECT_FALSE(f.has_kest_from());
}

TEST(UnsizedFields, CustomFieldUsesTheUserTypes) {
    auto tail = tail_of("struct S<'a> { c: MyType<'a>, s: &'a str }", std::nullopt, "MyULE");
    const UnsizedFields& f = *tail.fields;
    // `MyType<'a>` ends in the user's joint `>`; compare without spacing.
    auto squeeze = [](std::string s) {
        // Removes every space from its own copy of the text. Expected strings compared with the
        // result must therefore be written without spaces, like `letvalue_0` below.
        std::erase(s, ' ');
        return s;
    };
    // Fatal, because the next check indexes the list.
    ASSERT_EQ(f.fields().size(), 2u);
    EXPECT_EQ(
        norm(f.fields()[0].encode_func(lex_fixed("encode_var_ule_len"), {})),
        norm(
            "< MyType<'a> as ::kestrow::ule::EncodeAsVarULE < MyULE >> :: encode_var_ule_len ( value_0 , )"));
    // A user type is read as itself: no `Deref` of it runs.
    EXPECT_EQ(squeeze(norm(f.encode_reads())),
              "letvalue_0:&MyType<'a>=&self.c;letvalue_1:&str=&*self.s;");
    std::string getters = norm(*f.maybe_getters());
    EXPECT_NE(getters.find(norm(
                  "pub fn c < 'a > ( & 'a self ) -> & 'a MyULE { unsafe { self . unsized_fields . "
                  "get_field :: < MyULE > ( 0usize ) } }")),
              std::string::npos)
        << getters;
    // Written and validated as the VarULE type it is read as.
    EXPECT_NE(squeeze(norm(f.tail({}).type)).find("fn(&MyULE,&str,)>"), std::string::npos);
    // The user type counts as able to borrow, as does the reference beside it, so the whole tail
    // does.
    EXPECT_TRUE(f.has_kest_from());
}

// One owning field settles it: the `Box<[u8]>` next to a Cow turns the answer to false. Each
// temporary Tail lives until the end of its full expression, so the call through it is valid.
TEST(UnsizedFields, HasZfOnlyWhenEveryFieldCanBorrow) {
    EXPECT_TRUE(tail_of("struct S<'a> { a: Cow<'a, str>, b: &'a [u8] }").fields->has_kest_from());
    EXPECT_FALSE(tail_of("struct S<'a> { a: Cow<'a, str>, b: Box<[u8]> }").fields->has_kest_from());
    EXPECT_FALSE(tail_of("struct S { a: String }").fields->has_kest_from());
}

// Calls make directly, because tail_of would turn this error into a test failure. The error must
// be marked internal, which sets it apart from a complaint about the user's type.
TEST(UnsizedFields, EmptyListIsAnInternalError) {
    auto made = UnsizedFields::make({}, nullopt);
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().is_internal());
    EXPECT_EQ(made.error().message, "Must have at least one unsized field");
}

}  // namespace
}  // namespace kestrow::make_varule
