// `MultiFieldsULE<N, F>`: the variable-size fields of a `make_varule` record behind
// one index: the start of every field after the first (relative to the field data),
// each a number of F, then the fields back to back. Valid when the starts never
// decrease and stay within the data; each field is validated as its own type.
#pragma once

#include <cstddef>
#include <optional>

#include "kestrow/bytes.hpp"
#include "kestrow/index.hpp"

namespace kestrow {

template <std::size_t N, class F = index16>
class multi_fields {
public:
    static constexpr std::size_t index_len = N == 0 ? 0 : (N - 1) * F::width;

    multi_fields() = default;

    // The index only.
    static bool validate(bytes b) noexcept {
        if constexpr (N == 0) {
            return b.empty();
        } else {
            return detail::starts_are_valid<F>(N, b);
        }
    }
    static std::optional<multi_fields> parse(bytes b) noexcept {
        if (!validate(b)) return std::nullopt;
        return multi_fields(b);
    }
    // `b` must validate.
    static multi_fields unchecked(bytes b) noexcept { return multi_fields(b); }

    // The bytes of field `i < N`.
    bytes operator[](std::size_t i) const noexcept {
        const std::byte* starts = bytes_.data();
        const std::size_t data_len = bytes_.size() - index_len;
        const std::size_t start = i == 0 ? 0 : F::read(starts + (i - 1) * F::width);
        const std::size_t end = i + 1 == N ? data_len : F::read(starts + i * F::width);
        return bytes_.sub_unchecked(index_len + start, end - start);
    }
    std::optional<bytes> get(std::size_t i) const noexcept {
        if (i >= N) return std::nullopt;
        return (*this)[i];
    }
    static constexpr std::size_t size() noexcept { return N; }
    bytes as_bytes() const noexcept { return bytes_; }

private:
    explicit multi_fields(bytes b) noexcept : bytes_(b) {}
    bytes bytes_;
};

}  // namespace kestrow
