// Tokens as readable Rust text, for output that rustfmt does not format:
// items and statements on their own lines, brace groups indented, the usual
// spacing (`a::b`, `f(x)`, `&self`, `Vec<u8>`). The text lexes back into
// the same tokens, and every punctuation pair that the compiler reads as one
// operator (`->`, `::`, `=>`) stays glued while every other pair stays apart.
#pragma once

#include <string>

#include "cli/std_bridge.h"
#include "syntax/token.h"

namespace kestrow::cli {

// No trailing newline; lines are indented by four spaces per level.
std::string layout(const TokenStream& tokens);

}  // namespace kestrow::cli
