// A whole file through kestrow-expand's core, with a small stand-in for the
// engine: what changes in the text, what stays byte for byte, and what is
// reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/expand_source.h"
#include "cli/std_bridge.h"
#include "syntax/error.h"
#include "syntax/lexer.h"
#include "syntax/printer.h"

namespace kestrow::cli {
namespace {

std::string item_name(const TokenStream& item) {
    // Writing the bound as i + 1 keeps item[i + 1] in range and makes an empty stream skip the
    // loop; size() - 1 would wrap around there.
    for (std::size_t i = 0; i + 1 < item.size(); ++i) {
        if (item[i].is_ident("struct") || item[i].is_ident("enum")) return to_std(item[i + 1].text);
    }
    return "Unknown";
}

// Derives write `impl ULE for Name {}`; attribute macros write
// `struct Argument;` in place of the item.
TokenStream fake(MacroKind kind, const TokenStream& argument, const TokenStream& item) {
    // The results name their input, so the tests can see which item or argument each piece came
    // from. The attribute result never repeats the item: `make_ule(N)` on `struct T` gives only
    // `struct N;`, which shows that the item was replaced.
    if (kind == MacroKind::DeriveULE) return lex_fixed("impl ULE for " + item_name(item) + " {}");
    if (kind == MacroKind::DeriveVarULE)
        return lex_fixed("impl VarULE for " + item_name(item) + " {}");
    return lex_fixed("struct " + to_std(to_string(argument)) + ";");
}

ExpandResult run(std::string_view source, Expander expander = fake) {
    // Sets no formatter, so tests using run() see the output as laid out without one.
    ExpandOptions options;
    options.file_name = "t.rs";
    options.expander = std::move(expander);
    return expand_source(source, options);
}

TEST(CliExpandSource, ChangesOnlyTheAnnotatedItems) {
    // Braces in a comment and inside an initializer, together with uneven spacing, would show any
    // miscounted nesting or reprinting of text outside the item.
    const std::string head =
        "// comment {\n/* block */ const C: S = S { a: { 1 } };\n\n  fn   odd ( )  { }\n";
    // The derive inside the macro body is only part of that macro's tokens and must stay, so just
    // one expansion is counted below.
    const std::string tail =
        "\nimpl T for S {}   // }\nmacro_rules! m { () => { #[derive(ULE)] struct X; } }\n";
    ExpandResult r =
        run(head + "#[kestrow_derive::make_ule(NewName)]\nstruct Old { a: u8 }" + tail);
    EXPECT_EQ(r.output, head + "struct NewName;" + tail);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.expanded, 1);
    EXPECT_EQ(r.diagnostics, "");
}

TEST(CliExpandSource, FileWithoutOurMacrosComesOutUnchanged) {
    // A byte order mark, a script line and mixed line breaks are easily lost if a file is rebuilt
    // from tokens.
    const std::string source =
        "\xEF\xBB\xBF#!/usr/bin/env run-cargo-script\n//! Doc.\nfn main() {\r\n}\n";
    EXPECT_EQ(run(source).output, source);
}

struct DeriveListCase {
    std::string before;
    std::string after;
};

// Our entries leave the derive list with their commas; the attribute goes
// when nothing is left, taking its line when it stood alone on it.
TEST(CliExpandSource, TakesOurEntriesOutOfDeriveLists) {
    const std::string item = "struct S;";
    // Starts with a line break because a derive's output goes on a line of its own after the item,
    // which itself stays.
    const std::string derived = "\nimpl ULE for S {}";
    // A removed entry takes one comma with it, and a trailing comma the author wrote survives:
    // `Clone, ULE,` becomes `Clone,`.
    const DeriveListCase cases[] = {
        {"#[derive(Debug, ULE, Clone)]\n", "#[derive(Debug, Clone)]\n"},
        {"#[derive(ULE, Clone)]\n", "#[derive(Clone)]\n"},
        {"#[derive(Clone, ULE)]\n", "#[derive(Clone)]\n"},
        {"#[derive(Clone, ULE,)]\n", "#[derive(Clone,)]\n"},
        {"#[derive(Clone,ULE)]\n", "#[derive(Clone)]\n"},
        {"#[derive(\n    Clone,\n    kestrow_derive::ULE,\n)]\n", "#[derive(\n    Clone,\n)]\n"},
        {"#[derive(ULE)]\n", ""},
        {"#[derive(::kestrow_derive::ULE)]  ", ""},
        {"/// Doc.\n#[derive(ULE)]\n#[repr(C)]\n", "/// Doc.\n#[repr(C)]\n"},
    };
    for (const DeriveListCase& c : cases) {
        EXPECT_EQ(run(c.before + item).output, c.after + item + derived) << c.before;
    }
    // Two of ours, in one list and in two.
    EXPECT_EQ(run("#[derive(ULE, Clone, VarULE)] struct S;").output,
              "#[derive(Clone)] struct S;\nimpl ULE for S {}\nimpl VarULE for S {}");
    // Outputs follow the order of the entries, whether they share a list or not.
    EXPECT_EQ(run("#[derive(ULE)]\n#[derive(VarULE)]\nstruct S;").output,
              "struct S;\nimpl ULE for S {}\nimpl VarULE for S {}");
}

TEST(CliExpandSource, PlacesOutputsWithTheItemsIndentation) {
    std::string source =
        "mod a {\n"
        "    mod b {\n"
        "        #[derive(ULE)]\n"
        "        struct S; // trailing\n"
        "        #[make_ule(N)] struct T; fn after() {}\n"
        "    }\n"
        "}\n";
    // Returns blocks with nested bodies, and for the attribute two items, so that the indentation
    // of every added line can be seen.
    Expander multi_line = [](MacroKind kind, const TokenStream& argument,
                             const TokenStream& /*item*/) {
        if (kind == MacroKind::DeriveULE) return lex_fixed("impl ULE for S { fn f() { g(); } }");
        return lex_fixed("struct " + to_std(to_string(argument)) +
                         "; impl Tr for N { fn f() { g(); } }");
    };
    // The derive's output waits until after the trailing comment on the item's line. The
    // attribute's output takes the place of `struct T;`, so `fn after() {}` follows directly on
    // its last brace.
    EXPECT_EQ(run(source, multi_line).output,
              "mod a {\n"
              "    mod b {\n"
              "        struct S; // trailing\n"
              "        impl ULE for S {\n"
              "            fn f() {\n"
              "                g();\n"
              "            }\n"
              "        }\n"
              "        struct N;\n"
              "        impl Tr for N {\n"
              "            fn f() {\n"
              "                g();\n"
              "            }\n"
              "        } fn after() {}\n"
              "    }\n"
              "}\n");
}

TEST(CliExpandSource, WritesTheSourcesLineBreaks) {
    // The added line must end in a carriage return and line feed like the rest of the file.
    EXPECT_EQ(run("mod m {\r\n    #[derive(ULE)]\r\n    struct S;\r\n}\r\n").output,
              "mod m {\r\n    struct S;\r\n    impl ULE for S {}\r\n}\r\n");
}

TEST(CliExpandSource, LexicalErrorIsReportedAtItsPosition) {
    ExpandResult r = run("#[derive(ULE)]\nstruct S;\nconst C: &str = \"open;\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, 1);
    // Finding the text at position 0 makes this a check of how the output starts.
    EXPECT_EQ(r.diagnostics.rfind("error: ", 0), 0u) << r.diagnostics;
    EXPECT_NE(r.diagnostics.find(" --> t.rs:3:17\n"), std::string::npos) << r.diagnostics;
    EXPECT_NE(r.diagnostics.find("3 | const C: &str = \"open;\n  |                 ^"),
              std::string::npos)
        << r.diagnostics;
}

TEST(CliExpandSource, CompileErrorsAreReportedAndKept) {
    // One error carries the item's span and the other has none. The first is shown at the item,
    // which begins at `#[repr(C)]` because the derive is not part of it; the second falls back to
    // the attribute that called the macro.
    Expander erring = [](MacroKind kind, const TokenStream&, const TokenStream& item) {
        if (kind == MacroKind::DeriveULE)
            return Error("bad item", SpanRange::of(item)).to_compile_error();
        return Error("no name", SpanRange{}).to_compile_error();
    };
    ExpandResult r =
        run("#[derive(ULE)]\n#[repr(C)]\nstruct S;\n\n#[make_ule]\nstruct T;\n", erring);
    // The errors are counted and reported, yet they also stay in the output as compile_error!
    // calls, placed where the expansion would have gone.
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(r.diagnostics, R"(error: bad item
 --> t.rs:2:1
  |
2 | / #[repr(C)]
3 | | struct S;
  | |_________^

error: no name
 --> t.rs:5:1
  |
5 | #[make_ule]
  | ^^^^^^^^^^^

)");
    EXPECT_EQ(
        r.output,
        "#[repr(C)]\nstruct S;\n::core::compile_error! { \"bad item\" }\n\n::core::compile_error! { \"no name\" }\n");
}

// Stands in for a real formatter and records each text it is given, so the length of `seen` is the
// number of runs. The returned function keeps only the pointer, so the vector must outlive it.
Formatter fake_formatter(std::vector<std::string>* seen, bool keep_markers = true) {
    return [=](std::string_view text) {
        seen->push_back(std::string(text));
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Marks every piece's text as formatted, leaving the marker lines.
            if (text.substr(i, 4) == "impl") {
                out += "IMPL";
                // Together with the loop's own step this moves past the four letters of `impl`.
                i += 3;
            } else {
                out += text[i];
            }
        }
        // Dropping the marker lines leaves nothing to tell where one piece ends and the next
        // begins.
        if (!keep_markers) out = "IMPL everything\n";
        return Formatted{out, ""};
    };
}

TEST(CliExpandSource, FormatsAllPiecesInOneRun) {
    std::vector<std::string> seen;
    ExpandOptions options;
    options.expander = fake;
    options.formatter = fake_formatter(&seen);
    ExpandResult r =
        expand_source("#[derive(ULE)] struct A;\nfn f() {}\n#[derive(ULE)] struct B;\n", options);
    // Two pieces, one run: they are formatted together and then split again at the markers.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(r.output, "struct A;\nIMPL ULE for A {}\nfn f() {}\nstruct B;\nIMPL ULE for B {}\n");
    EXPECT_EQ(r.diagnostics, "");
}

TEST(CliExpandSource, FallsBackToTheLayoutWhenFormattingFails) {
    std::vector<std::string> seen;
    ExpandOptions options;
    options.expander = fake;
    options.formatter = fake_formatter(&seen, false);
    // With the markers gone the result can't be divided between A and B, so both keep their plain
    // layout. That is a warning and doesn't count as an error.
    ExpandResult lost =
        expand_source("#[derive(ULE)] struct A;\n#[derive(ULE)] struct B;\n", options);
    EXPECT_EQ(lost.output, "struct A;\nimpl ULE for A {}\nstruct B;\nimpl ULE for B {}\n");
    EXPECT_NE(lost.diagnostics.find("warning: "), std::string::npos);
    EXPECT_EQ(lost.errors, 0);

    // The other way to fail: no text at all, only a message, which must be passed on in the
    // diagnostics.
    options.formatter = [](std::string_view) {
        return Formatted{std::nullopt, "error: expected item"};
    };
    ExpandResult failed = expand_source("#[derive(ULE)] struct A;\n", options);
    EXPECT_EQ(failed.output, "struct A;\nimpl ULE for A {}\n");
    EXPECT_NE(failed.diagnostics.find("error: expected item"), std::string::npos);
    EXPECT_EQ(failed.errors, 0);
}

// Items are expanded on several threads; the file and the order of its
// errors do not depend on it.
TEST(CliExpandSource, ThreadsDoNotChangeTheResult) {
    std::string source;
    // Each module holds one derive and one attribute macro, so 500 modules make 1000 expansions.
    for (int i = 0; i < 500; ++i) {
        std::string n = std::to_string(i);
        source += "mod m" + n + " {\n    #[derive(Clone, ULE)] struct S" + n +
                  ";\n    #[make_ule(N" + n + ")] struct T" + n + ";\n}\n";
    }
    Expander sometimes_erring = [](MacroKind kind, const TokenStream& argument,
                                   const TokenStream& item) {
        std::string name = item_name(item);
        // Of the numbers 0 to 499, 50 end in 7, and each fails once for its S and once for its T:
        // 100 errors in all.
        if (name.size() > 1 && name.back() == '7')
            return Error("fails " + name, SpanRange::of(item)).to_compile_error();
        return fake(kind, argument, item);
    };
    ExpandOptions serial;
    serial.expander = sometimes_erring;
    serial.threads = 1;
    // A copy of the serial options, so the thread count is the only difference between the two
    // runs.
    ExpandOptions parallel = serial;
    parallel.threads = 8;
    ExpandResult one = expand_source(source, serial);
    ExpandResult many = expand_source(source, parallel);
    EXPECT_EQ(one.expanded, 1000);
    EXPECT_EQ(one.errors, 100);
    EXPECT_EQ(many.output, one.output);
    EXPECT_EQ(many.diagnostics, one.diagnostics);
    // Errors must come in source order: S7 before T7 within one module, then S17 from a later one.
    // The line break in the search text keeps `S7` from matching a longer name such as `S77`.
    EXPECT_LT(one.diagnostics.find("fails S7\n"), one.diagnostics.find("fails T7\n"));
    EXPECT_LT(one.diagnostics.find("fails T7\n"), one.diagnostics.find("fails S17\n"));
}

}  // namespace
}  // namespace kestrow::cli
