// The built kestrow-expand run on the fixture files under data/cli: golden
// outputs and diagnostics, exit statuses, standard input, rustfmt present or
// not. `KESTROW_BLESS=1` rewrites the golden files from what the tool
// prints; read them before committing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/std_bridge.h"
#include "syntax/lexer.h"
#include "syntax/printer.h"
#include "tests/test_support.h"

namespace {

using kestrow::test::read_file;
using kestrow::test::write_file;

const std::string kData = std::string(KESTROW_TEST_DATA) + "/cli";

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool in the fixture folder (so that diagnostics name files as
// given), through the shell for the redirections.
ToolRun run_tool(const std::string& args, const std::string& input_file = "",
                 const std::string& env = "") {
    static int counter = 0;
    std::string base = testing::TempDir() + "kestrow_expand_" + std::to_string(getpid()) + "_" +
                       std::to_string(counter++);
    std::string command = "cd '" + kData + "' && " + env + " '" + KESTROW_EXPAND + "' " + args;
    if (!input_file.empty()) command += " < '" + input_file + "'";
    command += " > '" + base + ".out' 2> '" + base + ".err'";
    int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read_file(base + ".out");
    run.err = read_file(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return run;
}

void expect_golden(const std::string& actual, const std::string& golden_name) {
    kestrow::test::expect_golden(actual, "cli/" + golden_name);
}

// The identifiers and literals of `rust`, in order: what formatting must
// not change. It may add a trailing comma, drop a stray `;` and merge
// adjacent derive attributes, so the word `derive` does not count.
std::vector<std::string> words_of(const std::string& rust) {
    kestrow::SpanTable spans;
    auto lexed = kestrow::lex(rust, spans);
    std::vector<std::string> words;
    if (!lexed) {
        ADD_FAILURE() << "lexical error: " << lexed.error().message;
        return words;
    }
    std::function<void(const kestrow::TokenStream&)> walk = [&](const kestrow::TokenStream& ts) {
        for (const kestrow::TokenTree& t : ts) {
            if (t.is_group()) {
                walk(t.stream);
            } else if (!t.is_punct() && !t.is_ident("derive")) {
                words.push_back(to_std(t.text));
            }
        }
    };
    walk(lexed.value());
    return words;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t indent_of(const std::string& line) { return line.find_first_not_of(' '); }

bool is_attribute_line(const std::string& line) {
    std::size_t i = indent_of(line);
    return i != std::string::npos &&
           (line.compare(i, 2, "#[") == 0 || line.compare(i, 3, "///") == 0);
}

// The lines of the fixture outside the items our macros stand on. The
// fixture is written so that they can be found by eye: an item starts at
// its first attribute or doc comment and ends on its header line when that
// line ends it, else at the `}` of its indentation.
std::vector<std::string> lines_outside_annotated_items(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    std::vector<bool> inside(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const auto npos = std::string::npos;
        bool our_derive =
            l.find("derive(") != npos && l.find("ULE") != npos && l.find("kestrow::derive") == npos;
        bool our_attribute = l.find("make_ule(") != npos || l.find("make_varule(") != npos;
        if (!is_attribute_line(l) || !(our_derive || our_attribute)) continue;
        std::size_t first = i;
        while (first > 0 && is_attribute_line(lines[first - 1])) --first;
        std::size_t header = i;
        while (header < lines.size() && is_attribute_line(lines[header])) ++header;
        std::size_t last = header;
        const std::string& h = lines[header];
        if (h.back() != ';' && h.back() != '}') {
            std::string close = std::string(indent_of(lines[first]), ' ') + "}";
            while (last < lines.size() && lines[last] != close) ++last;
        }
        for (std::size_t k = first; k <= last && k < lines.size(); ++k) inside[k] = true;
    }
    std::vector<std::string> outside;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!inside[i]) outside.push_back(lines[i]);
    }
    return outside;
}

// Every line outside the annotated items is in the output, unchanged and in
// order.
void expect_only_annotated_items_changed(const std::string& input, const std::string& output) {
    std::vector<std::string> outside = lines_outside_annotated_items(input);
    EXPECT_GT(outside.size(), 40u) << "the fixture's ordinary code went missing";
    std::vector<std::string> out = lines_of(output);
    std::size_t at = 0;
    for (const std::string& line : outside) {
        while (at < out.size() && out[at] != line) ++at;
        ASSERT_LT(at, out.size()) << "line lost, changed or moved: `" << line << "`";
        ++at;
    }
}

TEST(CliTool, ExpandsTheFixtureWithAllFourMacros) {
    ToolRun r = run_tool("--no-format all_macros.rs");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_golden(r.out, "all_macros.expanded.rs");
    expect_only_annotated_items_changed(read_file(kData + "/all_macros.rs"), r.out);
}

TEST(CliTool, ReportsFailedExpansionsAsRustcDoes) {
    ToolRun r = run_tool("--no-format errors.rs");
    EXPECT_EQ(r.status, 1);
    expect_golden(r.out, "errors.expanded.rs");
    expect_golden(r.err, "errors.stderr");
}

TEST(CliTool, ReportsALexicalErrorAndPrintsNothing) {
    ToolRun r = run_tool("lexical_error.rs");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    expect_golden(r.err, "lexical_error.stderr");
}

TEST(CliTool, ReadsStandardInput) {
    ToolRun piped = run_tool("--no-format", kData + "/errors.rs");
    ToolRun dash = run_tool("--no-format -", kData + "/errors.rs");
    ToolRun named = run_tool("--no-format errors.rs");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, named.out);
    EXPECT_EQ(dash.out, named.out);
    EXPECT_NE(piped.err.find(" --> <stdin>:5:1\n"), std::string::npos) << piped.err;
}

TEST(CliTool, UnusableArgumentsAndInputsExitWithTwo) {
    // Named for the process: the engine's configurations run their tests side by side.
    std::string bad_utf8 =
        testing::TempDir() + "kestrow_bad_utf8_" + std::to_string(getpid()) + ".rs";
    write_file(bad_utf8, "fn f() { \"\xC3\x28\" }\n");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--bogus all_macros.rs", "error: unknown option `--bogus`"},
        {"all_macros.rs errors.rs", "error: more than one input file given"},
        {"missing.rs", "error: couldn't read `missing.rs`: No such file or directory"},
        {"'" + bad_utf8 + "'", "stream did not contain valid UTF-8"},
        {"'" + testing::TempDir() + "'", "error: couldn't read"},
    };
    for (const Case& c : cases) {
        ToolRun r = run_tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    std::remove(bad_utf8.c_str());
}

TEST(CliTool, HelpSaysWhatItDoes) {
    ToolRun r = run_tool("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* needle : {"--no-format", "rustfmt", "standard input", "derive(ULE)",
                               "make_varule", "error: MESSAGE", "Exit status", "  1 ", "  2 "}) {
        EXPECT_NE(r.out.find(needle), std::string::npos) << needle;
    }
}

// Without rustfmt the tool prints its own layout and does not fail.
TEST(CliTool, WorksWithoutRustfmt) {
    ToolRun r = run_tool("all_macros.rs", "", "PATH=/nonexistent");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, read_file(kData + "/all_macros.expanded.rs"));
}

// rustfmt lays out what the tool wrote, and nothing else.
TEST(CliTool, FormatsWithRustfmtWhenThereIsOne) {
    if (std::system("rustfmt --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no working rustfmt";
    ToolRun formatted = run_tool("all_macros.rs");
    ToolRun plain = run_tool("--no-format all_macros.rs");
    EXPECT_EQ(formatted.status, 0) << formatted.err;
    EXPECT_EQ(formatted.err, "");
    EXPECT_NE(formatted.out, plain.out);
    EXPECT_EQ(words_of(formatted.out), words_of(plain.out));
    expect_only_annotated_items_changed(read_file(kData + "/all_macros.rs"), formatted.out);
}

}  // namespace
