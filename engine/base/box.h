// An owned value on the heap, copied with its owner: how a node of the item
// model holds a child of its own type.
#pragma once

#include <stdlib.h>

#include "base/move.h"

namespace kestrow {

// Holds just a pointer, so T may still be incomplete where a Box<T> member is declared, and a type
// can contain boxes of itself. A null p_ means empty; otherwise this Box alone owns the T.
template <class T>
class Box {
public:
    Box() = default;
    explicit Box(T value) : p_(make(kestrow::move(value))) {}
    Box(const Box& other) : p_(other.p_ ? make(*other.p_) : nullptr) {}
    Box(Box&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Box& operator=(const Box& other) {
        if (this != &other) {
            // The deep copy is finished before the old value is dropped, so `other` may sit inside
            // the value this Box owns.
            Box copy(other);
            *this = kestrow::move(copy);
        }
        return *this;
    }
    Box& operator=(Box&& other) noexcept {
        if (this != &other) {
            drop(p_);
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    ~Box() { drop(p_); }

    // Constness stops at the pointer: a const Box still gives a mutable T. `*` and `->` need a Box
    // that isn't empty.
    T* get() const { return p_; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Box& a, decltype(nullptr)) { return a.p_ == nullptr; }

private:
    template <class V>
    [[gnu::noinline]] static T* make(V&& value) {
        void* at = malloc(sizeof(T));
        if (!at) out_of_memory();
        return new (at, kPlace) T(kestrow::forward<V>(value));
    }
    [[gnu::noinline]] static void drop(T* p) {
        if (!p) return;
        p->~T();
        free(p);
    }

    T* p_ = nullptr;
};

}  // namespace kestrow
