// `str`: UTF-8 text, validated as Rust's `core::str::from_utf8` does (no overlong
// forms, no surrogates, nothing above U+10FFFF), read as std::string_view.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "kestrow/bytes.hpp"
#include "kestrow/traits.hpp"

namespace kestrow {

namespace detail {

// Whether the `n` bytes at `p` are ASCII, eight at a time.
inline bool is_ascii(const std::byte* p, std::size_t n) noexcept {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= std::to_integer<std::uint8_t>(p[i]);
    return (any & 0x8080808080808080ull) == 0;
}

// The UTF-8 check of text that is not all ASCII.
inline bool is_utf8_slow(const std::byte* p, std::size_t n) noexcept {
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return std::to_integer<std::uint8_t>(p[k]); };
    auto cont = [&](std::size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
    while (i < n) {
        const std::uint8_t b = at(i);
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(i + 1)) return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 1 >= n) return false;
            const std::uint8_t c = at(i + 1);
            const std::uint8_t lo = b == 0xE0 ? 0xA0 : 0x80;
            const std::uint8_t hi = b == 0xED ? 0x9F : 0xBF;
            if (c < lo || c > hi || !cont(i + 2)) return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 1 >= n) return false;
            const std::uint8_t c = at(i + 1);
            const std::uint8_t lo = b == 0xF0 ? 0x90 : 0x80;
            const std::uint8_t hi = b == 0xF4 ? 0x8F : 0xBF;
            if (c < lo || c > hi || !cont(i + 2) || !cont(i + 3)) return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace detail

inline bool is_utf8(bytes b) noexcept {
    return detail::is_ascii(b.data(), b.size()) || detail::is_utf8_slow(b.data(), b.size());
}

template <>
struct var_traits<std::string_view> {
    static bool validate(bytes b) noexcept { return is_utf8(b); }
    using value_type = std::string_view;
    static std::string_view read(bytes b) noexcept { return b.as_chars(); }
};

}  // namespace kestrow
