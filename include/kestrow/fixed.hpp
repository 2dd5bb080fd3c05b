// The fixed-size primitive types: integers little-endian, `bool` one byte (0 or 1),
// `char` its scalar value in three little-endian bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kestrow/bytes.hpp"
#include "kestrow/traits.hpp"

namespace kestrow {

// 128-bit integers as two 64-bit halves: the standard has no such type.
struct u128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(u128 a, u128 b) noexcept { return a.low == b.low && a.high == b.high; }
    friend bool operator!=(u128 a, u128 b) noexcept { return !(a == b); }
    friend bool operator<(u128 a, u128 b) noexcept {
        // The high halves decide unless they are equal: high 1, low 0 is greater than high 0 with
        // any low.
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

// Two's complement: the value is `high * 2^64 + low`, and only `high` carries the sign. -1 is high
// -1 with every bit of `low` set.
struct i128 {
    std::uint64_t low = 0;
    std::int64_t high = 0;
    friend bool operator==(i128 a, i128 b) noexcept { return a.low == b.low && a.high == b.high; }
    friend bool operator!=(i128 a, i128 b) noexcept { return !(a == b); }
    friend bool operator<(i128 a, i128 b) noexcept {
        // `low` compares unsigned even for negative numbers: -2 and -1 share high -1, and the low
        // half of -2 is smaller by one.
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

namespace detail {

// Every byte pattern is a value: the integers.
template <class T, class U = std::make_unsigned_t<T>>
struct integer_traits {
    static constexpr std::size_t size = sizeof(T);
    static constexpr bool any_bytes_valid = true;
    static bool valid(const std::byte*) noexcept { return true; }
    using value_type = T;
    // Loaded unsigned, then cast to keep the bits: for a 16-bit signed type the bytes FE FF load
    // as 65534 and become -2. `p` must have `size` readable bytes.
    static T read(const std::byte* p) noexcept { return static_cast<T>(load_le<U>(p)); }
};

// Whether `scalar` is a Unicode scalar value: at most 0x10FFFF and not a surrogate.
constexpr bool is_scalar_value(std::uint32_t scalar) noexcept {
    return scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
}

}  // namespace detail

// The standard integers inherit everything. The 128-bit structs cannot, because
// `std::make_unsigned_t` does not accept them.
template <>
struct fixed_traits<std::uint8_t> : detail::integer_traits<std::uint8_t> {};
template <>
struct fixed_traits<std::int8_t> : detail::integer_traits<std::int8_t> {};
template <>
struct fixed_traits<std::uint16_t> : detail::integer_traits<std::uint16_t> {};
template <>
struct fixed_traits<std::int16_t> : detail::integer_traits<std::int16_t> {};
template <>
struct fixed_traits<std::uint32_t> : detail::integer_traits<std::uint32_t> {};
template <>
struct fixed_traits<std::int32_t> : detail::integer_traits<std::int32_t> {};
template <>
struct fixed_traits<std::uint64_t> : detail::integer_traits<std::uint64_t> {};
template <>
struct fixed_traits<std::int64_t> : detail::integer_traits<std::int64_t> {};

template <>
struct fixed_traits<u128> {
    static constexpr std::size_t size = 16;
    static constexpr bool any_bytes_valid = true;
    static bool valid(const std::byte*) noexcept { return true; }
    using value_type = u128;
    static u128 read(const std::byte* p) noexcept {
        // The low half is stored first, which makes the 16 bytes one little-endian number.
        return {detail::load_le<std::uint64_t>(p), detail::load_le<std::uint64_t>(p + 8)};
    }
};

template <>
struct fixed_traits<i128> {
    static constexpr std::size_t size = 16;
    static constexpr bool any_bytes_valid = true;
    static bool valid(const std::byte*) noexcept { return true; }
    using value_type = i128;
    static i128 read(const std::byte* p) noexcept {
        // The explicit cast is needed, as braces refuse the narrowing from unsigned to signed.
        return {detail::load_le<std::uint64_t>(p),
                static_cast<std::int64_t>(detail::load_le<std::uint64_t>(p + 8))};
    }
};

template <>
struct fixed_traits<bool> {
    static constexpr std::size_t size = 1;
    static constexpr bool any_bytes_valid = false;
    // Bytes 2 to 255 are refused here, although `read` would turn them into `true`; validation has
    // to come first.
    static bool valid(const std::byte* p) noexcept { return detail::byte_at(p) <= 1; }
    using value_type = bool;
    static bool read(const std::byte* p) noexcept { return detail::byte_at(p) != 0; }
};

// Rust's `char`.
template <>
struct fixed_traits<char32_t> {
    static constexpr std::size_t size = 3;
    static constexpr bool any_bytes_valid = false;
    static bool valid(const std::byte* p) noexcept {
        // The explicit 3 stops the load from touching a fourth byte. 0x10FFFF fits in 21 bits, so
        // three bytes are enough. The bytes 00 F6 01 give 0x1F600 and pass, while 00 D8 00 give
        // the surrogate 0xD800 and fail.
        return detail::is_scalar_value(detail::load_le<std::uint32_t, 3>(p));
    }
    using value_type = char32_t;
    static char32_t read(const std::byte* p) noexcept {
        return static_cast<char32_t>(detail::load_le<std::uint32_t, 3>(p));
    }
};

// A one-byte enum whose discriminants fill `low..=high`.
template <class E, std::uint8_t low, std::uint8_t high>
struct enum_traits {
    static constexpr std::size_t size = 1;
    // Checks can be skipped only when the discriminants cover the whole byte.
    static constexpr bool any_bytes_valid = low == 0 && high == 255;
    static bool valid(const std::byte* p) noexcept {
        // One comparison tests both ends, because a byte below `low` wraps round to a large
        // number. With 2..=5, byte 1 becomes 255 and byte 6 becomes 4, both above 3, while byte 5
        // becomes 3 and passes.
        return static_cast<std::uint8_t>(detail::byte_at(p) - low) <= high - low;
    }
    using value_type = E;
    // Does not check the range, so `valid` must have accepted the byte.
    static E read(const std::byte* p) noexcept { return static_cast<E>(detail::byte_at(p)); }
};

}  // namespace kestrow
