// The compile errors a macro's output holds: every
// `compile_error! { "message" }` in it, at any depth.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "syntax/token.h"

namespace kestrow::cli {

struct CompileError {
    std::string message;
    // The path carries the error's first span, the literal its last one.
    SpanRange span;
};

std::vector<CompileError> find_compile_errors(const TokenStream& output);

// The value of a string literal's source text: "..." with its escapes, or
// r#"..."#. Anything else is returned as written.
std::string string_literal_value(std::string_view text);

}  // namespace kestrow::cli
