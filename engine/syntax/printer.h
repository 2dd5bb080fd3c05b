// Tokens to text.
#pragma once

#include "base/string.h"
#include "syntax/token.h"

namespace kestrow {

// Normalised text: one space between tokens, except that a joint punctuation
// character is glued to the punctuation after it (`::`, `->`, `'a`). Two
// streams print alike exactly when they hold the same tokens.
String to_string(const TokenStream& tokens);
String to_string(const TokenTree& token);

}  // namespace kestrow
