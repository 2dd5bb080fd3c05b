// Rust source text to token trees, as the compiler would hand them to a
// procedural macro: comments dropped, doc comments turned into `#[doc = ...]`
// attributes, lifetimes as a joint `'` and an identifier.
#pragma once

#include <stdint.h>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/span_table.h"
#include "syntax/token.h"

namespace kestrow {

// Lexes `source`, recording every token's position in `spans` (each group
// gets three ids: whole, open, close). A lexical error is reported at the
// offending character with a span added to `spans`.
Result<TokenStream> lex(Str source, SpanTable& spans);

// For templates and tests: lexes text that is known to be valid, with every
// span the call site. A lexical error is an internal error.
TokenStream lex_fixed(Str source);

}  // namespace kestrow
