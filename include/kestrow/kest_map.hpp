// `KestMap`: two lists of equal length, the keys strictly increasing in their stored
// order, looked up by binary search. A map is stored as its two lists; a reader parses
// each and joins them with `from_parts`, which checks the order and the lengths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "kestrow/iterator.hpp"
#include "kestrow/kest_slice.hpp"

namespace kestrow {

namespace detail {

// The stored keys' order: that of the values (integers, `char`, text by bytes).
template <class A, class B>
bool key_less(const A& a, const B& b) noexcept {
    return a < b;
}

// Lists of fixed-size values, lexicographically.
template <class A, class B>
bool key_less(const kest_slice<A>& a, const kest_slice<B>& b) noexcept {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return key_less(x, y); });
}

}  // namespace detail

template <class Keys, class Values>
class stored_map;

template <class Keys, class Values>
class kest_map {
public:
    using key_type = typename Keys::value_type;
    using mapped_type = typename Values::value_type;
    using value_type = std::pair<key_type, mapped_type>;
    using iterator = detail::index_iterator<kest_map>;

    static std::optional<kest_map> from_parts(Keys keys, Values values) noexcept {
        if (!is_map(keys, values)) return std::nullopt;
        return kest_map(std::move(keys), std::move(values));
    }
    // Whether the lists make a map: as many values as keys, the keys strictly increasing.
    static bool is_map(const Keys& keys, const Values& values) noexcept {
        if (keys.size() != values.size()) return false;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (!detail::key_less(keys[i - 1], keys[i])) return false;
        }
        return true;
    }

    std::size_t size() const noexcept { return keys_.size(); }
    bool empty() const noexcept { return keys_.empty(); }
    // The position of `key`, if it is stored.
    template <class K>
    std::optional<std::size_t> find(const K& key) const noexcept {
        std::size_t low = 0, high = keys_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            const key_type probe = keys_[mid];
            if (detail::key_less(probe, key)) {
                low = mid + 1;
            } else if (detail::key_less(key, probe)) {
                high = mid;
            } else {
                return mid;
            }
        }
        return std::nullopt;
    }
    template <class K>
    std::optional<mapped_type> get(const K& key) const noexcept {
        if (auto at = find(key)) return values_[*at];
        return std::nullopt;
    }
    template <class K>
    bool contains(const K& key) const noexcept {
        return find(key).has_value();
    }
    // Entry `i < size()`, the `i`-th in key order.
    value_type operator[](std::size_t i) const noexcept { return {keys_[i], values_[i]}; }
    iterator begin() const noexcept { return {this, 0}; }
    iterator end() const noexcept { return {this, size()}; }
    const Keys& keys() const noexcept { return keys_; }
    const Values& values() const noexcept { return values_; }

private:
    friend class stored_map<Keys, Values>;
    kest_map() = default;
    kest_map(Keys keys, Values values) noexcept
        : keys_(std::move(keys)), values_(std::move(values)) {}
    Keys keys_;
    Values values_;
};

}  // namespace kestrow
