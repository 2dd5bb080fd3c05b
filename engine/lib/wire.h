// The byte form of the token streams the bridge hands the engine (the
// answer goes back as a plan: lib/bridge_plan.h).
//
// A stream is a sequence of records; integers are little-endian:
//   ident        0u8  span:u32  len:u32  utf8[len]     ("r#" prefix for raw identifiers)
//   punct        1u8  span:u32  char:u8  spacing:u8    (0 alone, 1 joint)
//   literal      2u8  span:u32  len:u32  utf8[len]     (source text)
//   group begin  3u8  delimiter:u8  span:u32  open:u32  close:u32
//                     (delimiter: 0 parenthesis, 1 brace, 2 bracket, 3 none)
//   group end    4u8
// Span ids index the bridge's span table; 0 is the macro's call site.
// The id 0xFFFFFFFF (kInternalSpan) is the engine's own and never decodes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/token.h"

namespace kestrow::wire {

// Malformed bytes, or groups nested past kMaxNesting, are an Error at the
// call site (or at the deepest group's span).
Result<TokenStream> decode(Str bytes);

}  // namespace kestrow::wire
