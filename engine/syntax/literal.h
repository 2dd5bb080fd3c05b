// What literal tokens' source text stands for, and the UTF-8 steps that
// reading and writing it takes.
#pragma once

#include <stddef.h>
#include "base/string.h"
#include "base/str.h"

namespace kestrow {

// Decodes the UTF-8 sequence at `s[i]`, advancing `i` past it. A malformed
// sequence decodes to U+FFFD one byte at a time, so whatever the input, what
// is re-encoded is UTF-8.
char32_t decode_utf8(Str s, size_t& i);

// Appends `c` as UTF-8; a surrogate or a value past U+10FFFF as U+FFFD.
void append_utf8(char32_t c, String& out);

// The value of a string literal's source text: "..." with its escapes
// undone, or r#"..."# as it stands. Any other text is returned as written.
String string_literal_value(Str text);

}  // namespace kestrow
