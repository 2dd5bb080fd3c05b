// kestrow-expand --emit-cpp's errors: each names the item, and the field or variant
// that has no C++ view, and no header is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cpp_views.h"

namespace {

using kestrow::cli::emit_cpp_views;

// Runs small Rust sources through emit_cpp_views and compares the returned errors and header with
// what a table row expects. Each row of kCases becomes one test: the suite at the end feeds the
// rows to the fixture, and the test body reads its own row through GetParam. The rows range over
// records, enums, options, lists and maps, and each is a source that must be refused, so a source
// that should yield a header does not belong in this table.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters googletest accepts there, such as letters and digits.
    const char* name;
    const char* source;
    // The complete list in the order reported, not a sample: `EveryFaultOfTheFile` expects the
    // fault of `A` before that of `B`, as its source declares them.
    std::vector<std::string> errors;
};

class CppViewErrors : public testing::TestWithParam<Case> {};

TEST_P(CppViewErrors, NameTheFieldAndWriteNoHeader) {
    const Case& c = GetParam();
    const auto views = emit_cpp_views(c.source, "input.rs", "input");
    // Compares whole vectors, so an extra, missing or reordered message fails just as a wrong one
    // does.
    EXPECT_EQ(views.errors, c.errors);
    // One fault withholds the whole header: `Tone` has a valid `Low = 0` beside the faulty `High`,
    // and still nothing may be written.
    EXPECT_EQ(views.header, "");
}

// A message names the inner type at fault, not its wrapper: `Option<f32>` is reported as `f32`.
// Tuple fields go by position from zero, so `Other`, second in `Pair`, is field `1`. Discriminants
// must be written out: Rust would give `High` the value 1 after `Low = 0`, yet the row expects an
// error.
const Case kCases[] = {
    {"FloatInARecord",
     "#[kestrow::make_ule(PointULE)]\n"
     "struct Point { x: u32, y: f32 }",
     {"`Point`: field `y`: `f32` is not a fixed-size type of this file or of the runtime"}},
    {"TupleFieldByPosition",
     "#[derive(kestrow::ULE)]\n#[repr(C, packed)]\n"
     "struct Pair(U32ULE, Other);",
     {"`Pair`: field `1`: `Other` is not a fixed-size type of this file or of the runtime"}},
    {"VariableSizeTypeAsAFixedField",
     "#[kestrow::make_varule(NameULE)]\n"
     "struct Name<'a> { text: Cow<'a, str> }\n"
     "#[kestrow::make_ule(HoldULE)]\n"
     "struct Hold { name: NameULE }",
     {"`Hold`: field `name`: `NameULE` is not a fixed-size type of this file or of the "
      "runtime"}},
    {"UnknownLastFieldOfAVarULE",
     "#[derive(kestrow::VarULE)]\n#[repr(C, packed)]\n"
     "struct File { len: U32ULE, rest: Elsewhere }",
     {"`File`: field `rest`: `Elsewhere` is not a variable-size type of this file or of the "
      "runtime"}},
    {"ListOfUnknownElements",
     "#[kestrow::make_varule(DocULE)]\n"
     "struct Doc<'a> { id: u8, items: VarKestRow<'a, Unknown> }",
     {"`Doc`: field `items`: `Unknown` is not a variable-size type of this file or of the "
      "runtime"}},
    {"CustomVarULEOfAnotherFile",
     "#[kestrow::make_varule(BoxULE)]\n"
     "struct Boxed { id: u8, #[kestrow::varule(Remote)] inner: RemoteOwned }",
     {"`Boxed`: field `inner`: `Remote` is not a variable-size type of this file"}},
    {"EveryFaultOfTheFile",
     "#[kestrow::make_ule(AULE)]\nstruct A { x: f64 }\n"
     "#[kestrow::make_ule(BULE)]\nstruct B { y: u8, z: usize }",
     {"`A`: field `x`: `f64` is not a fixed-size type of this file or of the runtime",
      "`B`: field `z`: `usize` is not a fixed-size type of this file or of the runtime"}},
    {"EnumVariantWithoutDiscriminant",
     "#[kestrow::make_ule(ToneULE)]\n#[repr(u8)]\n"
     "enum Tone { Low = 0, High }",
     {"`Tone`: variant `High` has no discriminant from 0 to 255"}},
    {"ConfiguredVariant",
     "#[kestrow::make_ule(ToneULE)]\n#[repr(u8)]\n"
     "enum Tone { Low = 0, #[cfg(feature = \"x\")] High = 1 }",
     {"`Tone`: variant `High` is configured: its discriminant may or may not be valid"}},
    {"OptionOfAnUnknownType",
     "#[kestrow::make_ule(AULE)]\nstruct A { x: Option<f32> }",
     {"`A`: field `x`: `f32` is not a fixed-size type of this file or of the runtime"}},
    {"MapKeyedByRecords",
     "#[kestrow::make_ule(PointULE)]\nstruct Point { x: u32 }\n"
     "#[kestrow::make_varule(PlacesULE)]\n"
     "struct Places<'a> { id: u8, by_point: Option<KestMap<'a, Point, str>> }",
     {"`Places`: field `by_point`: keys of `Point` are ordered by its Rust `Ord`, which C++ "
      "cannot check: only maps keyed by integers, `bool`, `char`, enums, `str` and slices of "
      "those have C++ views"}},
    {"StoredMapKeyedByRecordsWrittenOut",
     "#[kestrow::make_ule(PointULE)]\nstruct Point { x: u32 }\n"
     "#[derive(kestrow::VarULE)]\n#[repr(C, packed)]\n"
     "struct Places { len: U32ULE, by_point: KestMapULE<Point, u8> }",
     {"`Places`: field `by_point`: keys of `Point` are ordered by its Rust `Ord`, which C++ "
      "cannot check: only maps keyed by integers, `bool`, `char`, enums, `str` and slices of "
      "those have C++ views"}},
    {"MapOfUnknownValues",
     "#[kestrow::make_varule(IndexULE)]\n"
     "struct Index<'a> { by_id: KestMap<'a, u32, Elsewhere> }",
     {"`Index`: field `by_id`: `Elsewhere` is not a fixed-size type of this file or of the "
      "runtime"}},
    {"RecordHoldingItself",
     "#[derive(kestrow::ULE)]\n#[repr(C, packed)]\n"
     "struct Loop { next: Loop }",
     {"`Loop`: its fields hold the type itself"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CppViewErrors, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Without this function googletest would number the tests by
                             // position, and a row inserted in the middle would rename those after
                             // it.
                             return std::string(info.param.name);
                         });

}  // namespace
