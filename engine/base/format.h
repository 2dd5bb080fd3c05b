// Numbers as text.
#pragma once

#include "base/string.h"

namespace kestrow {

// `value` in decimal.
String to_string(unsigned long long value);
String to_string(long long value);
// One overload per integer type: with just the two `long long` forms, an `int` argument would
// convert equally well to both and the call would be ambiguous.
inline String to_string(unsigned value) {
    return to_string(static_cast<unsigned long long>(value));
}
inline String to_string(int value) { return to_string(static_cast<long long>(value)); }
inline String to_string(unsigned long value) {
    return to_string(static_cast<unsigned long long>(value));
}
inline String to_string(long value) { return to_string(static_cast<long long>(value)); }

}  // namespace kestrow
