// What literal tokens' source text stands for.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/optional.h"
#include "base/str.h"
#include "base/string.h"
#include "syntax/chars.h"

namespace kestrow {

// The value of a string literal's source text: "..." with its escapes
// undone, or r#"..."# as it stands. Any other text is returned as written.
String string_literal_value(Str text);

// The value of an integer literal's source text ("0x1F", "1_000u16"), or
// absent when the text is not an integer literal or does not fit in 64 bits.
Optional<uint64_t> integer_literal_value(Str text);

}  // namespace kestrow
