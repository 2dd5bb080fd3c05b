// `VarKestSlice<T, F>`: variable-size values behind an index. The empty list is the
// empty byte string; otherwise the count, the start of every element after the first
// (relative to the element data), each a number of F, then the elements back to back.
// Valid when the count is not 0, the starts fit, never decrease and stay within the
// data, and every element is a valid T.
#pragma once

#include <cstddef>
#include <optional>

#include "kestrow/bytes.hpp"
#include "kestrow/index.hpp"
#include "kestrow/iterator.hpp"
#include "kestrow/traits.hpp"

namespace kestrow {

template <class T, class F = index32>
class var_kest_slice {
    using traits = var_traits<T>;

public:
    using value_type = typename traits::value_type;
    using iterator = detail::index_iterator<var_kest_slice>;

    var_kest_slice() = default;

    // The index and every element, in one pass over the index.
    static bool validate(bytes b) noexcept {
        if (b.empty()) return true;
        if (b.size() < F::width) return false;
        const std::size_t count = F::read(b.data());
        const bytes rest = b.sub_unchecked(F::width, b.size() - F::width);
        if (count == 0 || count - 1 > rest.size() / F::width) return false;
        const std::size_t index_len = (count - 1) * F::width;
        const bytes data = rest.sub_unchecked(index_len, rest.size() - index_len);
        const std::byte* starts = rest.data();
        std::size_t start = 0;
        bool elements = true;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const std::size_t end = F::read(starts + i * F::width);
            if (end < start || end > data.size()) return false;
            elements &= traits::validate(data.sub_unchecked(start, end - start));
            start = end;
        }
        return elements && traits::validate(data.sub_unchecked(start, data.size() - start));
    }
    static std::optional<var_kest_slice> parse(bytes b) noexcept {
        if (!validate(b)) return std::nullopt;
        return var_kest_slice(b);
    }
    // `b` must validate.
    static var_kest_slice unchecked(bytes b) noexcept { return var_kest_slice(b); }

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // Element `i < size()`: two index reads.
    value_type operator[](std::size_t i) const noexcept {
        const std::size_t start = i == 0 ? 0 : F::read(starts_ + (i - 1) * F::width);
        const std::size_t end = i + 1 == count_ ? data_.size() : F::read(starts_ + i * F::width);
        return traits::read(data_.sub_unchecked(start, end - start));
    }
    std::optional<value_type> get(std::size_t i) const noexcept {
        if (i >= count_) return std::nullopt;
        return (*this)[i];
    }
    iterator begin() const noexcept { return {this, 0}; }
    iterator end() const noexcept { return {this, count_}; }
    bytes as_bytes() const noexcept { return bytes_; }

private:
    explicit var_kest_slice(bytes b) noexcept : bytes_(b) {
        if (b.empty()) return;
        count_ = F::read(b.data());
        const std::size_t index_len = F::width * count_;
        starts_ = b.data() + F::width;
        data_ = b.sub_unchecked(index_len, b.size() - index_len);
    }
    bytes bytes_;
    const std::byte* starts_ = nullptr;
    bytes data_;
    std::size_t count_ = 0;
};

}  // namespace kestrow
