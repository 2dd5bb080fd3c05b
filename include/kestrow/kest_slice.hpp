// `KestSlice<T>` and `[T]` of a fixed-size T: the elements back to back, nothing
// else. Valid when the length is a whole number of elements and each is valid.
#pragma once

#include <cstddef>
#include <optional>

#include "kestrow/bytes.hpp"
#include "kestrow/iterator.hpp"
#include "kestrow/traits.hpp"

namespace kestrow {

template <class T>
class kest_slice {
    using traits = fixed_traits<T>;

public:
    using value_type = typename traits::value_type;
    using iterator = detail::index_iterator<kest_slice>;
    static constexpr std::size_t element_size = traits::size;

    kest_slice() = default;

    static bool validate(bytes b) noexcept {
        if (b.size() % element_size != 0) return false;
        if constexpr (traits::any_bytes_valid) {
            return true;
        } else {
            // Whole blocks with no exit between their elements, so that the loop vectorises.
            constexpr std::size_t block = 16;
            const std::size_t n = b.size() / element_size;
            const std::byte* p = b.data();
            std::size_t i = 0;
            for (; i + block <= n; i += block) {
                bool all = true;
                for (std::size_t k = 0; k < block; ++k)
                    all &= traits::valid(p + (i + k) * element_size);
                if (!all) return false;
            }
            for (; i < n; ++i) {
                if (!traits::valid(p + i * element_size)) return false;
            }
            return true;
        }
    }
    static std::optional<kest_slice> parse(bytes b) noexcept {
        if (!validate(b)) return std::nullopt;
        return kest_slice(b);
    }
    // `b` must validate.
    static kest_slice unchecked(bytes b) noexcept { return kest_slice(b); }

    std::size_t size() const noexcept { return bytes_.size() / element_size; }
    bool empty() const noexcept { return bytes_.empty(); }
    // Element `i < size()`.
    value_type operator[](std::size_t i) const noexcept {
        return traits::read(bytes_.data() + i * element_size);
    }
    std::optional<value_type> get(std::size_t i) const noexcept {
        if (i >= size()) return std::nullopt;
        return (*this)[i];
    }
    iterator begin() const noexcept { return {this, 0}; }
    iterator end() const noexcept { return {this, size()}; }
    bytes as_bytes() const noexcept { return bytes_; }

private:
    explicit kest_slice(bytes b) noexcept : bytes_(b) {}
    bytes bytes_;
};

}  // namespace kestrow
