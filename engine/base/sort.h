// Sorting and searching sorted arrays.
#pragma once

#include <stddef.h>

#include "base/move.h"

namespace kestrow {

// Sorts [first, last) by `less`, keeping equal elements in order (insertion
// sort: the engine sorts a handful of elements at a time).
template <class T, class Less>
void sort(T* first, T* last, Less less) {
    for (T* i = first; i != last; ++i) {
        for (T* j = i; j != first && less(*j, *(j - 1)); --j) kestrow::swap(*j, *(j - 1));
    }
}
template <class T>
void sort(T* first, T* last) {
    sort(first, last, [](const T& a, const T& b) { return a < b; });
}

// The first element of the sorted [first, last) for which `value` does not
// come after it (`!less(element, value)`).
template <class T, class V, class Less>
const T* lower_bound(const T* first, const T* last, const V& value, Less less) {
    size_t count = static_cast<size_t>(last - first);
    while (count > 0) {
        size_t half = count / 2;
        if (less(first[half], value)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}
template <class T, class V>
const T* lower_bound(const T* first, const T* last, const V& value) {
    return lower_bound(first, last, value, [](const T& a, const V& b) { return a < b; });
}
// The first element of the sorted [first, last) that `value` comes before
// (`less(value, element)`).
template <class T, class V, class Less>
const T* upper_bound(const T* first, const T* last, const V& value, Less less) {
    size_t count = static_cast<size_t>(last - first);
    while (count > 0) {
        size_t half = count / 2;
        if (!less(value, first[half])) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}
template <class T, class V>
const T* upper_bound(const T* first, const T* last, const V& value) {
    return upper_bound(first, last, value, [](const V& a, const T& b) { return a < b; });
}
template <class T, class V>
bool binary_search(const T* first, const T* last, const V& value) {
    const T* at = lower_bound(first, last, value);
    return at != last && !(value < *at);
}

}  // namespace kestrow
