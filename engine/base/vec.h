// A growable array, with the Vec operations the engine uses.
#pragma once

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base/move.h"

namespace kestrow {

template <class T>
class Vec {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    // The elements live on the heap, never inside the Vec.
    using RelocatesBytewise = void;

    Vec() = default;
    // Vec<T>{a, b, c}: the elements, each a T.
    template <class... A>
    requires(sizeof...(A) > 0 && (kSame<Plain<A>, T> && ...)) Vec(A&&... items) {
        reserve(sizeof...(A));
        (emplace_back(kestrow::forward<A>(items)), ...);
    }
    // Copies of [first, last).
    [[gnu::noinline]] Vec(const T* first, const T* last) {
        reserve(static_cast<size_t>(last - first));
        for (const T* p = first; p != last; ++p) emplace_back(*p);
    }
    Vec(const Vec& other) : Vec(other.begin(), other.end()) {}
    Vec(Vec&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    Vec& operator=(const Vec& other) {
        if (this != &other) {
            Vec copy(other);
            *this = kestrow::move(copy);
        }
        return *this;
    }
    Vec& operator=(Vec&& other) noexcept {
        if (this != &other) {
            destroy();
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    ~Vec() {
        if (data_) destroy();
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n > capacity_) relocate(n);
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(kestrow::move(value)); }
    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ == capacity_) {
            // `args` may refer into this vector: build first, then grow.
            T value(kestrow::forward<A>(args)...);
            relocate(capacity_ < 4 ? 4 : capacity_ * 2);
            return *new (data_ + size_++, kPlace) T(kestrow::move(value));
        }
        return *new (data_ + size_++, kPlace) T(kestrow::forward<A>(args)...);
    }
    void pop_back() { data_[--size_].~T(); }
    void clear() {
        while (size_ > 0) pop_back();
    }
    void resize(size_t n) {
        reserve(n);
        while (size_ > n) pop_back();
        while (size_ < n) emplace_back();
    }
    // Moves the elements of [first, last) to the end.
    void append_moved(T* first, T* last) {
        make_room(static_cast<size_t>(last - first));
        for (T* p = first; p != last; ++p) emplace_back(kestrow::move(*p));
    }
    // Moves every element of `from` (another Vec) to the end, leaving `from`
    // empty with its buffer.
    void append_moved(Vec&& from) {
        if constexpr (Relocatable<T>) {
            make_room(from.size_);
            copy_bytes(data_ + size_, from.data_, from.size_);
            size_ += from.size_;
            from.size_ = 0;
        } else {
            append_moved(from.begin(), from.end());
            from.clear();
        }
    }
    void append(const T* first, const T* last) {
        make_room(static_cast<size_t>(last - first));
        for (const T* p = first; p != last; ++p) emplace_back(*p);
    }
    // Inserts `value` before position `at`.
    T* insert(const T* at, T value) {
        size_t i = static_cast<size_t>(at - data_);
        emplace_back(kestrow::move(value));
        for (size_t j = size_ - 1; j > i; --j) kestrow::swap(data_[j], data_[j - 1]);
        return data_ + i;
    }
    // Removes [first, last), keeping the order of the rest.
    T* erase(const T* first, const T* last) {
        size_t from = static_cast<size_t>(first - data_);
        size_t count = static_cast<size_t>(last - first);
        for (size_t i = from; i + count < size_; ++i) data_[i] = kestrow::move(data_[i + count]);
        for (size_t i = 0; i < count; ++i) pop_back();
        return data_ + from;
    }
    T* erase(const T* at) { return erase(at, at + 1); }

    friend bool operator==(const Vec& a, const Vec& b) {
        if (a.size_ != b.size_) return false;
        for (size_t i = 0; i < a.size_; ++i) {
            if (!(a.data_[i] == b.data_[i])) return false;
        }
        return true;
    }

private:
    // Room for `more` elements after the last, growing geometrically: a
    // stream appended to piece by piece is moved a logarithmic number of
    // times, not once per piece.
    void make_room(size_t more) {
        size_t needed = size_ + more;
        if (needed > capacity_) relocate(needed > 2 * capacity_ ? needed : 2 * capacity_);
    }
    // The slow paths stay out of line: inlined, the destruction and copying
    // of nested element types would be compiled into every caller.
    [[gnu::noinline]] void relocate(size_t capacity) {
        size_t bytes = capacity * sizeof(T);
        T* data;
        if constexpr (Relocatable<T>) {
            // A large block may grow where it stands. A small one is copied
            // anyway, and the allocator rustc brings takes longer for a
            // realloc than for a malloc, a copy and a free.
            if (bytes >= kReallocFrom) {
                data = static_cast<T*>(realloc(static_cast<void*>(data_), bytes));
                if (!data) out_of_memory();
            } else {
                data = static_cast<T*>(malloc(bytes));
                if (!data) out_of_memory();
                copy_bytes(data, data_, size_);
                if (data_) free(static_cast<void*>(data_));
            }
        } else {
            data = static_cast<T*>(malloc(bytes));
            if (!data) out_of_memory();
            for (size_t i = 0; i < size_; ++i) {
                new (data + i, kPlace) T(kestrow::move(data_[i]));
                data_[i].~T();
            }
            if (data_) free(static_cast<void*>(data_));
        }
        data_ = data;
        capacity_ = capacity;
    }
    static constexpr size_t kReallocFrom = 64 * 1024;
    static void copy_bytes(T* to, const T* from, size_t count) {
        if (count > 0)
            memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
    }
    [[gnu::noinline]] void destroy() {
        clear();
        free(static_cast<void*>(data_));
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace kestrow
