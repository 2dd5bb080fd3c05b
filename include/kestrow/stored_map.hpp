// `KestMapULE<K, V, KS, VS>`: a map stored as one value, the `multi_fields<2, index32>`
// of its keys' list and its values' list. Valid when the index is, each list is valid
// as its type, there are as many values as keys and the keys strictly increase; then
// read as the `kest_map` of the two lists.
#pragma once

#include <cstddef>
#include <optional>

#include "kestrow/bytes.hpp"
#include "kestrow/index.hpp"
#include "kestrow/kest_map.hpp"
#include "kestrow/multi_fields.hpp"
#include "kestrow/traits.hpp"

namespace kestrow {

template <class Keys, class Values>
class stored_map : public kest_map<Keys, Values> {
    using map_type = kest_map<Keys, Values>;
    using fields_type = multi_fields<2, index32>;

public:
    stored_map() = default;

    static bool validate(bytes b) noexcept {
        if (!fields_type::validate(b)) return false;
        const fields_type fields = fields_type::unchecked(b);
        if (!var_traits<Keys>::validate(fields[0]) || !var_traits<Values>::validate(fields[1]))
            return false;
        return map_type::is_map(var_traits<Keys>::read(fields[0]),
                                var_traits<Values>::read(fields[1]));
    }
    static std::optional<stored_map> parse(bytes b) noexcept {
        if (!validate(b)) return std::nullopt;
        return stored_map(b);
    }
    // `b` must validate.
    static stored_map unchecked(bytes b) noexcept { return stored_map(b); }

    bytes as_bytes() const noexcept { return bytes_; }

private:
    explicit stored_map(bytes b) noexcept : map_type(lists(b)), bytes_(b) {}
    static map_type lists(bytes b) noexcept {
        const fields_type fields = fields_type::unchecked(b);
        return map_type(var_traits<Keys>::read(fields[0]), var_traits<Values>::read(fields[1]));
    }
    bytes bytes_;
};

}  // namespace kestrow
