// The index formats of the indexed containers: little-endian numbers of two
// (`Index16`) or four (`Index32`) bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kestrow/bytes.hpp"

namespace kestrow {

struct index16 {
    static constexpr std::size_t width = 2;
    static std::size_t read(const std::byte* p) noexcept {
        return detail::load_le<std::uint16_t>(p);
    }
};

struct index32 {
    static constexpr std::size_t width = 4;
    static std::size_t read(const std::byte* p) noexcept {
        return detail::load_le<std::uint32_t>(p);
    }
};

namespace detail {

// Whether `b` starts with `count - 1 > 0` starts (the first value's, 0, implied),
// none smaller than the one before and none past the data after them.
template <class F>
bool starts_are_valid(std::size_t count, bytes b) noexcept {
    if (count == 0) return false;
    const std::size_t stored = count - 1;
    if (stored > b.size() / F::width) return false;
    const std::size_t data_len = b.size() - stored * F::width;
    std::size_t previous = 0;
    for (std::size_t i = 0; i < stored; ++i) {
        const std::size_t start = F::read(b.data() + i * F::width);
        if (start < previous || start > data_len) return false;
        previous = start;
    }
    return true;
}

}  // namespace detail

}  // namespace kestrow
