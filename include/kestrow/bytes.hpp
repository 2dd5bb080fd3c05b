// A read-only view of bytes, and the little-endian loads every format is read with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace kestrow {

// A pointer and a length, as std::span<const std::byte> is in C++20; it converts
// from one where that exists. Slicing is checked where it is public.
class bytes {
public:
    constexpr bytes() noexcept = default;
    constexpr bytes(const std::byte* data, std::size_t size) noexcept : data_(data), size_(size) {}
    bytes(const void* data, std::size_t size) noexcept
        : data_(static_cast<const std::byte*>(data)), size_(size) {}
    explicit bytes(std::string_view text) noexcept : bytes(text.data(), text.size()) {}
#if __cplusplus >= 202002L && __has_include(<span>)
    template <
        class Span, class = decltype(std::declval<const Span&>().data()),
        class = std::enable_if_t<std::is_same_v<
            std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const Span&>().data())>>,
            std::byte>>>
    constexpr bytes(const Span& span) noexcept : data_(span.data()), size_(span.size()) {}
#endif

    constexpr const std::byte* data() const noexcept { return data_; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr const std::byte* begin() const noexcept { return data_; }
    constexpr const std::byte* end() const noexcept { return data_ + size_; }

    // The bytes from `offset` on, or nothing when `offset` is past the end.
    constexpr std::optional<bytes> from(std::size_t offset) const noexcept {
        if (offset > size_) return std::nullopt;
        return bytes(data_ + offset, size_ - offset);
    }
    // `count` bytes at `offset`, or nothing when they are not all inside.
    constexpr std::optional<bytes> sub(std::size_t offset, std::size_t count) const noexcept {
        if (offset > size_ || count > size_ - offset) return std::nullopt;
        return bytes(data_ + offset, count);
    }
    // The same without the check: `offset + count <= size()` must hold.
    constexpr bytes sub_unchecked(std::size_t offset, std::size_t count) const noexcept {
        return bytes(data_ + offset, count);
    }
    std::string_view as_chars() const noexcept {
        return {reinterpret_cast<const char*>(data_), size_};
    }

private:
    const std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

namespace detail {

// The little-endian number in the `N` bytes at `p`; compilers make one load of it.
template <class U, std::size_t N = sizeof(U)>
inline U load_le(const std::byte* p) noexcept {
    U value = 0;
    for (std::size_t i = 0; i < N; ++i) {
        value |= static_cast<U>(static_cast<U>(std::to_integer<std::uint8_t>(p[i])) << (8 * i));
    }
    return value;
}

inline std::uint8_t byte_at(const std::byte* p) noexcept {
    return std::to_integer<std::uint8_t>(*p);
}

}  // namespace detail

}  // namespace kestrow
