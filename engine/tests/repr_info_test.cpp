/*
 * Checks how attributes on a parsed struct turn into repr flags and identifier lists, and which
 * tokens repr_for and semi_for derive from a struct's fields. Each test walks a table of source
 * snippets and parses them into an Item, then hands its attributes or fields to the function under
 * test. Attribute rows are prefixed to a struct, since the functions take parsed attributes and
 * not text.
 */
#include "utils/repr_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parser.h"
#include "tests/test_support.h"

namespace kestrow::utils {
namespace {

using test::norm;

Item parse(std::string_view text) { return test::parse_item_source(text).item; }

struct ReprCase {
    const char* attrs;  // written in front of `struct S { a: u8 }`
    // Rows fill these by position, so the order here has to match the columns of the table below.
    bool c, transparent, u8, packed;
    // In the rows this is true when both C and packed are set, or when transparent is; C or packed
    // alone is not enough.
    bool cpacked_or_transparent;
};

TEST(ReprInfo, ReadsTheFlagsOfReprAttributes) {
    // Flags add up over several attributes, but each list counts as a whole. `#[repr(C,)]
    // #[repr(packed)]` sets both flags, whereas in `#[repr(C, align(8))] #[repr(packed)]` the
    // first list is dropped and only packed remains.
    const ReprCase cases[] = {
        {"", false, false, false, false, false},
        {"#[derive(Clone)] #[doc = \"x\"]", false, false, false, false, false},
        {"#[repr(C, packed)]", true, false, false, true, true},
        {"#[repr(packed, C)]", true, false, false, true, true},
        {"#[repr(C,)] #[repr(packed)]", true, false, false, true, true},
        {"#[repr(C)]", true, false, false, false, false},
        {"#[repr(packed)]", false, false, false, true, false},
        {"#[repr(transparent)]", false, true, false, false, true},
        {"#[repr(c, packed)]", true, false, false, true, true},
        {"#[repr(u8)]", false, false, true, false, false},
        {"#[repr(u8, C)]", true, false, true, false, false},
        {"#[repr()]", false, false, false, false, false},
        // Case-sensitive words; unknown words are ignored, known ones still count.
        {"#[repr(Packed, TRANSPARENT, U8)]", false, false, false, false, false},
        {"#[repr(Rust, u16, i8, C)]", true, false, false, false, false},
        // A list that is not all plain words contributes nothing, not even `C`.
        {"#[repr(C, packed(1))]", false, false, false, false, false},
        {"#[repr(C, packed(2))]", false, false, false, false, false},
        {"#[repr(C, align(8))]", false, false, false, false, false},
        {"#[repr(C, align(8))] #[repr(packed)]", false, false, false, true, false},
        {"#[repr(transparent)] #[repr(C, align(8))]", false, true, false, false, true},
        // Not the plain `repr` attribute, or no list at all.
        {"#[core::repr(C, packed)]", false, false, false, false, false},
        {"#[::repr(C, packed)]", false, false, false, false, false},
        {"#[repr]", false, false, false, false, false},
        {"#[repr = \"C\"]", false, false, false, false, false},
        // Raw identifiers are the words they spell, as the compiler reads them.
        {"#[r#repr(r#C, r#packed)]", true, false, false, true, true},
        {"#[r#repr(r#transparent)]", false, true, false, false, true},
        {"#[repr(r#u8)]", false, false, true, false, false},
    };
    for (const auto& c : cases) {
        // All rows share the same checks, so the trace tells which attribute text a failure
        // belongs to.
        SCOPED_TRACE(c.attrs);
        Item item = parse(std::string(c.attrs) + " struct S { a: u8 }");
        ReprInfo info = ReprInfo::compute(item.attrs);
        EXPECT_EQ(info.repr_c, c.c);
        EXPECT_EQ(info.repr_transparent, c.transparent);
        EXPECT_EQ(info.repr_u8, c.u8);
        EXPECT_EQ(info.repr_packed, c.packed);
        EXPECT_EQ(info.cpacked_or_transparent(), c.cpacked_or_transparent);
    }
}

TEST(IdentListAttribute, AcceptsCommaSeparatedPlainIdentifiers) {
    // A trailing comma adds no empty entry, and `()` is a valid list with no words.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"#[x(A, b, C)]", {"A", "b", "C"}},
        {"#[x(A, B,)]", {"A", "B"}},
        {"#[x(Debug)]", {"Debug"}},
        {"#[x()]", {}},
    };
    for (const auto& [attr, expected] : cases) {
        SCOPED_TRACE(attr);
        Item item = parse(std::string(attr) + " struct S;");
        // Stops the test before `attrs[0]` would read past the end.
        ASSERT_EQ(item.attrs.size(), 1u);
        auto list = IdentListAttribute::parse(item.attrs[0]);
        // The list may be dereferenced only on success, so a failed parse ends the test here with
        // its message.
        ASSERT_TRUE(list.ok()) << list.error().message;
        std::vector<std::string> words;
        for (const auto& tt : list->idents) words.push_back(to_std(tt.text));
        EXPECT_EQ(words, expected);
    }
}

TEST(IdentListAttribute, RejectsAnythingElse) {
    // The rows cover a missing list, wrong brackets, paths, literals, nested groups, keywords, and
    // missing or doubled commas. A lone comma is rejected even though an empty list and a trailing
    // comma are accepted.
    const char* cases[] = {
        "#[x]",        "#[x = \"a\"]", "#[x(A::B)]", "#[x(1)]",    "#[x(align(8))]",  "#[x(A B)]",
        "#[x(A,, B)]", "#[x(,)]",      "#[x(fn)]",   "#[x(self)]", "#[x(\"Debug\")]", "#[x(A = B)]",
        "#[x(&A)]",    "#[x[A, B]]",   "#[x{A}]",
    };
    for (const char* attr : cases) {
        SCOPED_TRACE(attr);
        Item item = parse(std::string(attr) + " struct S;");
        // Shows that the item parser took the attribute, so the failure expected below comes from
        // IdentListAttribute::parse itself.
        ASSERT_EQ(item.attrs.size(), 1u);
        EXPECT_FALSE(IdentListAttribute::parse(item.attrs[0]).ok());
    }
}

TEST(ReprFor, TransparentForOneFieldElseCPacked) {
    // The number of fields decides, not their style: one field gives transparent for tuple and
    // named structs alike, while none or two give `C, packed`.
    const std::pair<const char*, const char*> cases[] = {
        {"struct S(u8);", "transparent"},    {"struct S { a: u8 }", "transparent"},
        {"struct S(u8, u16);", "C, packed"}, {"struct S { a: u8, b: u16 }", "C, packed"},
        {"struct S;", "C, packed"},          {"struct S {}", "C, packed"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Both sides pass through norm, so the expected text need not copy the blanks the printer
        // puts around the comma.
        EXPECT_EQ(norm(repr_for(parse(text).fields)), norm(expected));
    }
}

TEST(SemiFor, SemicolonOnlyAfterTupleFields) {
    // The unit struct `struct S;` yields nothing even though its source ends in a semicolon; only
    // tuple fields produce one, whatever their number.
    const std::pair<const char*, const char*> cases[] = {
        {"struct S(u8, u16);", ";"}, {"struct S(u8);", ";"}, {"struct S { a: u8 }", ""},
        {"struct S {}", ""},         {"struct S;", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(norm(semi_for(parse(text).fields)), norm(expected));
    }
}

}  // namespace
}  // namespace kestrow::utils
