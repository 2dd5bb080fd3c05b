// How each stored type is validated and read: fixed_traits for the fixed-size types
// (one element at a pointer), var_traits for the variable-size ones (a whole byte
// string). A generated view class provides the members the primary templates forward
// to; the primitive types and generated enums specialise them.
#pragma once

#include <cstddef>

#include "kestrow/bytes.hpp"

namespace kestrow {

// For a fixed-size T: `size`, `any_bytes_valid` (every pattern of `size` bytes is a
// value, so that a slice is checked by its length), `valid(p)` for the `size` bytes at
// `p`, and `read(p)` for bytes that are valid.
template <class T>
struct fixed_traits {
    static constexpr std::size_t size = T::size;
    static constexpr bool any_bytes_valid = T::any_bytes_valid;
    static bool valid(const std::byte* p) noexcept { return T::valid(p); }
    using value_type = T;
    static value_type read(const std::byte* p) noexcept { return T::unchecked(p); }
};

// For a variable-size T: `validate(b)` for a whole byte string, and `read(b)` for one
// that validates.
template <class T>
struct var_traits {
    static bool validate(bytes b) noexcept { return T::validate(b); }
    using value_type = T;
    static value_type read(bytes b) noexcept { return T::unchecked(b); }
};

}  // namespace kestrow
