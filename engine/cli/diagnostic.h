// Errors printed as rustc prints them:
//
//   error: MESSAGE
//    --> file:line:column
//     |
//   3 | struct Foo;
//     | ^^^^^^^^^^^
//
// with carets under the whole span, and rustc's drawing for a span over
// several lines.
#pragma once

#include <string>
#include <string_view>

#include "cli/std_bridge.h"
#include "syntax/lexer.h"

namespace kestrow::cli {

struct Diagnostic {
    std::string message;
    SourcePos begin;
    SourcePos end;     // exclusive
    std::string help;  // printed as `= help: ...`, or nothing when empty
};

// `source` is the text the positions point into; ends with a blank line.
std::string render_diagnostic(std::string_view source, std::string_view file_name,
                              const Diagnostic& diagnostic);

// `error: MESSAGE` alone, for errors without a position.
std::string render_plain_error(std::string_view message);

}  // namespace kestrow::cli
