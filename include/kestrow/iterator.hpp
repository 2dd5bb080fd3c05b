// The iterator of the list views: a position in a view, yielding elements by value
// (the views are cheap to copy; an element is a value or another view).
#pragma once

#include <cstddef>
#include <iterator>

namespace kestrow::detail {

// Walks a list view by index, asking the view's own `operator[]` for an element at each
// dereference. An iterator is only a pointer to the view and a position: moving it is plain
// arithmetic with no bounds check, and nothing is cached. The view object must therefore outlive
// its iterators and stay where it is.
template <class View>
class index_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = typename View::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;
    using pointer = void;

    // Has no view, so it may be compared or assigned to but not dereferenced.
    index_iterator() = default;
    index_iterator(const View* view, std::size_t i) noexcept : view_(view), i_(i) {}

    value_type operator*() const noexcept { return (*view_)[i_]; }
    // A negative `n` works through unsigned wraparound: position 5 with -2 gives 3.
    value_type operator[](difference_type n) const noexcept { return (*view_)[i_ + n]; }
    index_iterator& operator++() noexcept { return ++i_, *this; }
    // The returned iterator takes the old position before the member moves on.
    index_iterator operator++(int) noexcept { return {view_, i_++}; }
    index_iterator& operator--() noexcept { return --i_, *this; }
    index_iterator operator--(int) noexcept { return {view_, i_--}; }
    index_iterator& operator+=(difference_type n) noexcept { return i_ += n, *this; }
    index_iterator& operator-=(difference_type n) noexcept { return i_ -= n, *this; }
    friend index_iterator operator+(index_iterator it, difference_type n) noexcept {
        return it += n;
    }
    friend index_iterator operator+(difference_type n, index_iterator it) noexcept {
        return it += n;
    }
    friend index_iterator operator-(index_iterator it, difference_type n) noexcept {
        return it -= n;
    }
    friend difference_type operator-(index_iterator a, index_iterator b) noexcept {
        // Both positions are cast before subtracting, so 2 minus 5 is -3 and not a huge unsigned
        // number.
        return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    // Comparisons look at positions alone, so they mean something only between iterators of the
    // same view.
    friend bool operator==(index_iterator a, index_iterator b) noexcept { return a.i_ == b.i_; }
    friend bool operator!=(index_iterator a, index_iterator b) noexcept { return a.i_ != b.i_; }
    friend bool operator<(index_iterator a, index_iterator b) noexcept { return a.i_ < b.i_; }
    friend bool operator>(index_iterator a, index_iterator b) noexcept { return a.i_ > b.i_; }
    friend bool operator<=(index_iterator a, index_iterator b) noexcept { return a.i_ <= b.i_; }
    friend bool operator>=(index_iterator a, index_iterator b) noexcept { return a.i_ >= b.i_; }

private:
    const View* view_ = nullptr;
    std::size_t i_ = 0;
};

}  // namespace kestrow::detail
