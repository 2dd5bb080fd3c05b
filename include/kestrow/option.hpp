// `Option<T>`, read as std::optional. Each value has one byte pattern:
// - `option<T>` (Rust's `OptionULE`), T of fixed size: a tag byte, then T's size in
//   bytes: `00` and zeros for None, `01` and a valid T for Some;
// - `option_var<T>` (Rust's `OptionVarULE`), T of variable size: no bytes for None,
//   `01` and a valid T for Some.
// Every other pattern is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "kestrow/bytes.hpp"
#include "kestrow/traits.hpp"

namespace kestrow {

// Names the stored forms as element and field types: `kest_slice<option<std::uint32_t>>`
// reads `std::optional<std::uint32_t>` values.
template <class T>
struct option {};
template <class T>
struct option_var {};

namespace detail {

constexpr std::uint8_t option_none = 0;
constexpr std::uint8_t option_some = 1;

inline bool all_zero(const std::byte* p, std::size_t n) noexcept {
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= std::to_integer<std::uint8_t>(p[i]);
    return any == 0;
}

}  // namespace detail

template <class T>
struct fixed_traits<option<T>> {
    using payload = fixed_traits<T>;
    static constexpr std::size_t size = 1 + payload::size;
    static constexpr bool any_bytes_valid = false;
    static bool valid(const std::byte* p) noexcept {
        const std::uint8_t tag = detail::byte_at(p);
        if (tag == detail::option_some) return payload::valid(p + 1);
        return tag == detail::option_none && detail::all_zero(p + 1, payload::size);
    }
    using value_type = std::optional<typename payload::value_type>;
    static value_type read(const std::byte* p) noexcept {
        if (detail::byte_at(p) != detail::option_some) return std::nullopt;
        return payload::read(p + 1);
    }
};

template <class T>
struct var_traits<option_var<T>> {
    using payload = var_traits<T>;
    static bool validate(bytes b) noexcept {
        if (b.empty()) return true;
        return detail::byte_at(b.data()) == detail::option_some &&
               payload::validate(b.sub_unchecked(1, b.size() - 1));
    }
    using value_type = std::optional<typename payload::value_type>;
    static value_type read(bytes b) noexcept {
        if (b.empty()) return std::nullopt;
        return payload::read(b.sub_unchecked(1, b.size() - 1));
    }
};

}  // namespace kestrow
