// An owned, growable byte string. Reads go through Str; `+` and `+=` take
// anything that converts to Str.
#pragma once

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base/move.h"
#include "base/str.h"

namespace kestrow {

// Owns one malloc'd buffer, or none: data_ stays null until something needs room. The allocation
// is one byte larger than capacity_, which leaves a place for the NUL at full size.
class String {
public:
    static constexpr size_t npos = Str::npos;
    // The bytes live on the heap, never inside the String.
    using RelocatesBytewise = void;

    String() = default;
    String(Str s) { append(s); }
    // Needed for `String s = "text"`: going through Str would take two user-defined conversions,
    // and the language allows one.
    String(const char* s) { append(Str(s)); }
    String(const char* s, size_t n) { append(Str(s, n)); }
    String(size_t count, char c) { append(count, c); }
    template <class S>
    requires requires(const S& s) {
        static_cast<const char*>(s.data());
        static_cast<size_t>(s.size());
    }
    String(const S& s) { append(Str(s.data(), s.size())); }
    // Copies the bytes in use, not the spare capacity.
    String(const String& other) { append(other.view()); }
    // The source ends up empty without a buffer, so its destructor frees nothing and it can be
    // filled again.
    String(String&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    String& operator=(const String& other) {
        if (this != &other) {
            size_ = 0;
            append(other.view());
        }
        return *this;
    }
    String& operator=(String&& other) noexcept {
        if (this != &other) {
            free(data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    String& operator=(Str s) {
        // `s` may view this string's own bytes, as in `s = s.substr(2)`, so they are copied out
        // before the old buffer is freed.
        String copy(s);
        return *this = kestrow::move(copy);
    }
    // Without this overload a literal would convert equally well to Str and to String, and the
    // assignment would be ambiguous.
    String& operator=(const char* s) { return *this = Str(s); }
    ~String() { free(data_); }

    const char* data() const { return data_ ? data_ : ""; }
    // Null while there is no buffer, unlike the const overload, which gives "".
    char* data() { return data_; }
    // NUL-terminated.
    const char* c_str() const { return data_ ? data_ : ""; }
    size_t size() const { return size_; }
    size_t length() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size_; }
    char* begin() { return data_; }
    char* end() { return data_ + size_; }
    char operator[](size_t i) const { return data_[i]; }
    char& operator[](size_t i) { return data_[i]; }
    char front() const { return data_[0]; }
    char back() const { return data_[size_ - 1]; }
    char& back() { return data_[size_ - 1]; }

    Str view() const { return Str(data(), size_); }

    // Grows the capacity only; size() stays the same, and a smaller `n` does nothing.
    void reserve(size_t n) {
        if (n > capacity_) grow(n);
    }
    // Keeps the buffer for reuse.
    void clear() { resize(0); }
    void resize(size_t n, char fill = '\0') {
        reserve(n);
        if (n > size_) memset(data_ + size_, fill, n - size_);
        size_ = n;
        // resize(0) on a String without a buffer allocates nothing, so there may be no place for
        // the NUL.
        if (data_) data_[size_] = '\0';
    }
    // The string must not be empty: size_ - 1 would wrap to the largest size_t.
    void pop_back() { resize(size_ - 1); }

    String& append(Str s) {
        // Appending nothing touches nothing, so an empty source leaves a null buffer null.
        if (s.empty()) return *this;
        if (size_ + s.size() > capacity_) grow(size_ + s.size());
        memmove(data_ + size_, s.data(), s.size());
        size_ += s.size();
        data_[size_] = '\0';
        return *this;
    }
    String& append(size_t count, char c) {
        // Reserving up front spares the loop below repeated reallocations.
        reserve(size_ + count);
        for (size_t i = 0; i < count; ++i) push_back(c);
        return *this;
    }
    void push_back(char c) {
        if (size_ == capacity_) grow(size_ + 1);
        data_[size_++] = c;
        data_[size_] = '\0';
    }
    String& operator+=(Str s) { return append(s); }
    String& operator+=(char c) {
        push_back(c);
        return *this;
    }
    String& insert(size_t at, Str s) {
        // The tail is copied out because appending `s` writes over it. Inserting "cd" at 2 in
        // "abef" saves "ef", cuts to "ab", then appends both to give "abcdef". `at` must be at
        // most size().
        String tail(view().substr(at));
        size_ = at;
        append(s);
        append(tail.view());
        return *this;
    }
    String& erase(size_t from, size_t count = npos) {
        Str all = view();
        // `count` is cut to what remains after `from`, which must be at most size(). Erasing 2
        // bytes at 1 in "abcdef" saves "def", cuts to "a" and gives "adef".
        String tail(all.substr(from + (count > size_ - from ? size_ - from : count)));
        size_ = from;
        append(tail.view());
        // When nothing follows the erased part, append returns early and writes no NUL, so it is
        // written here.
        if (data_) data_[size_] = '\0';
        return *this;
    }

    // The Str queries, for code written against strings.
    size_t find(Str s, size_t from = 0) const { return view().find(s, from); }
    size_t find(char c, size_t from = 0) const { return view().find(c, from); }
    size_t rfind(Str s, size_t from = npos) const { return view().rfind(s, from); }
    size_t rfind(char c, size_t from = npos) const { return view().rfind(c, from); }
    // The result points into this buffer and goes stale when the string reallocates or is
    // destroyed.
    Str substr(size_t from, size_t count = npos) const { return view().substr(from, count); }
    bool starts_with(Str s) const { return view().starts_with(s); }
    bool starts_with(char c) const { return view().starts_with(c); }
    bool ends_with(Str s) const { return view().ends_with(s); }
    bool ends_with(char c) const { return view().ends_with(c); }
    int compare(Str s) const { return view().compare(s); }

private:
    void grow(size_t at_least) {
        // Doubling from 16 keeps repeated push_back cheap: 16, 32, 64. A larger request is met
        // exactly, so a fresh String asked for 100 gets 100.
        size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
        if (capacity < at_least) capacity = at_least;
        // realloc acts as malloc on a null buffer. It may move the bytes, so earlier pointers and
        // views into the string must not be used afterwards.
        auto* data = static_cast<char*>(realloc(data_, capacity + 1));
        if (!data) out_of_memory();
        data_ = data;
        capacity_ = capacity;
    }

    char* data_ = nullptr;  // NUL-terminated when not null
    size_t size_ = 0;
    // Bytes that fit before the next growth, not counting the NUL.
    size_t capacity_ = 0;
};

inline String operator+(Str a, Str b) {
    String out;
    // Room for both parts at once, so the appends don't reallocate.
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}
// A temporary String on the left grows in place. (Templates, so that only a
// String itself binds here, never a conversion to one.)
template <class S>
requires kSame<S, String> String operator+(S&& a, Str b) {
    a.append(b);
    return kestrow::move(a);
}
inline String operator+(Str a, char b) {
    String out(a);
    out.push_back(b);
    return out;
}
// A named String deduces S as a reference, fails kSame and takes the Str overload, so it is left
// unchanged.
template <class S>
requires kSame<S, String> String operator+(S&& a, char b) {
    a.push_back(b);
    return kestrow::move(a);
}
inline String operator+(char a, Str b) {
    String out;
    out.push_back(a);
    out.append(b);
    return out;
}

}  // namespace kestrow
