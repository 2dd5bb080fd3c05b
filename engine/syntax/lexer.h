// Rust source text to token trees, as the compiler would hand them to a
// procedural macro: comments dropped, doc comments turned into `#[doc = ...]`
// attributes, lifetimes as a joint `'` and an identifier.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "syntax/error.h"
#include "syntax/span_table.h"
#include "syntax/token.h"

namespace kestrow {

// Lexes `source`, recording every token's position in `spans` (each group
// gets three ids: whole, open, close). A lexical error is reported at the
// offending character with a span added to `spans`.
Result<TokenStream> lex(std::string_view source, SpanTable& spans);

// For templates and tests: lexes text that is known to be valid, with every
// span the call site. A lexical error is an internal error.
TokenStream lex_fixed(std::string_view source);

}  // namespace kestrow
