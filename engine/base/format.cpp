/*
 * Turns integers into decimal text. The unsigned overload produces the digits, and the signed one
 * hands it the magnitude and puts the minus sign in front.
 */
#include "base/format.h"

namespace kestrow {

String to_string(unsigned long long value) {
    // 20 digits are enough for the largest 64-bit value, 18446744073709551615.
    char digits[20];
    int n = 0;
    // Digits come out lowest first, so 305 is stored as 5, 0, 3 and then read backwards. Testing
    // at the end lets 0 still yield one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    String out;
    out.reserve(static_cast<size_t>(n));
    while (n > 0) out.push_back(digits[--n]);
    return out;
}

String to_string(long long value) {
    if (value >= 0) return to_string(static_cast<unsigned long long>(value));
    String out("-");
    // Negating in unsigned arithmetic wraps instead of overflowing, so -9223372036854775808 gives
    // 9223372036854775808.
    out.append(to_string(0ULL - static_cast<unsigned long long>(value)));
    return out;
}

}  // namespace kestrow
