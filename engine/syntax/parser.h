// Recursive-descent parsing of token trees into the item model.
//
// Errors name the problem at the offending token; running out of tokens is
// reported at the last token seen (the call site for an empty stream).
// Nesting deeper than kMaxNesting groups or type levels is an error, never
// a crash.
#pragma once

#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/item.h"

namespace kestrow {

inline constexpr int kMaxNesting = 256;

// One struct, enum or union definition with its outer attributes, and
// nothing after it.
Result<Item> parse_item(const TokenStream& tokens);

// Exactly one identifier that is not a keyword, and nothing else.
Result<TokenTree> parse_ident(const TokenStream& tokens);

// A comma-separated list of non-keyword identifiers, possibly empty, with an
// optional trailing comma.
Result<Vec<TokenTree>> parse_ident_list(const TokenStream& tokens);

// The whole stream as one literal token (a `-` before a numeric literal is
// not part of it).
Result<TokenTree> parse_literal(const TokenStream& tokens);

// Checks that no group in `tokens` nests deeper than kMaxNesting.
[[nodiscard]] Optional<Error> check_nesting(const TokenStream& tokens);

}  // namespace kestrow
