// Tokens to text.
#pragma once

#include <string>

#include "syntax/token.h"

namespace kestrow {

// Normalised text: one space between tokens, except that a joint punctuation
// character is glued to the punctuation after it (`::`, `->`, `'a`). Two
// streams print alike exactly when they hold the same tokens.
std::string to_string(const TokenStream& tokens);
std::string to_string(const TokenTree& token);

}  // namespace kestrow
