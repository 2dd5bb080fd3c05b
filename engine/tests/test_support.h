// Helpers shared by the engine's tests: Rust text in, normalised text and
// positioned diagnostics out.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/std_bridge.h"

#include "syntax/item.h"
#include "syntax/lexer.h"
#include "syntax/token.h"

namespace kestrow {

// Test-only views of the engine, kept out of it.

// The whole stream as one type, nothing after it.
Result<Type> parse_type(const TokenStream& tokens);

namespace wire {
// The byte form of `tokens` as a vector.
std::vector<uint8_t> encode(const TokenStream& tokens);
}  // namespace wire

namespace bridge {
// The tokens a plan rebuilds, as the bridge rebuilds them: each group with
// one span, its delimiters' too. A plan the bridge would refuse fails the
// test.
TokenStream unplan(const uint32_t* ops, size_t op_count, std::string_view texts);
// `ts` with each group's delimiters given the group's span, as rebuilt.
TokenStream as_rebuilt(TokenStream ts);
}  // namespace bridge

}  // namespace kestrow

namespace kestrow::test {

// Source text lexed with real positions. Lexical errors fail the test.
struct Source {
    SpanTable spans;
    TokenStream tokens;
};
Source lex_source(std::string_view text);

// Source text lexed and parsed as one item. A parse failure fails the test
// and leaves a default item.
struct ParsedItem {
    Source source;
    Item item;
};
ParsedItem parse_item_source(std::string_view text);

// Normalised token text, for comparing output with expected code whatever
// its spacing.
std::string norm(std::string_view rust_text);
std::string norm(const TokenStream& tokens);

// The one `::core::compile_error! { "..." }` an output holds.
struct Diagnostic {
    std::string message;
    std::string range;  // "line:col-line:col", the start of the first span to the end of the last
};
// Absent when `output` holds no compile error; a test failure when it holds
// more than one.
std::optional<Diagnostic> find_compile_error(const TokenStream& output, const SpanTable& spans);

// A parameterised test's name: its index, then `text` (the case's input)
// cut down to letters, digits and underscores. Stable from run to run, and
// readable in CTest's list.
std::string case_name(std::size_t index, std::string_view text);

// Golden files, under engine/tests/data: `actual` must equal the file at
// `path` (relative to that folder). With KESTROW_BLESS=1 in the environment
// the file is written from `actual` instead; read the diff before committing.
bool blessing();
std::string read_file(const std::string& path);  // empty when missing
void write_file(const std::string& path, const std::string& text);
void expect_golden(const std::string& actual, const std::string& path);

// An expansion as its golden file holds it: the macro and its input as
// comments, then the output laid out one item per line, as kestrow-expand
// prints it without a formatter.
std::string golden_expansion(std::string_view macro, std::string_view input,
                             const TokenStream& output);

// "line:col-line:col" of the text `needle` (its first occurrence) in `text`,
// for writing the expected range of a diagnostic.
std::string range_of(std::string_view text, std::string_view needle);

// The position of byte `offset` of `text`, counted as the lexer counts
// (1-based lines, columns in characters).
SourcePos position_at(std::string_view text, std::size_t offset);

}  // namespace kestrow::test
