// A non-owning view of bytes: the engine's string parameter type. Any
// string type with `data()` and `size()` converts to it.
#pragma once

#include <stddef.h>
#include <string.h>

namespace kestrow {

// A pointer and a length, cheap to pass by value. The bytes must outlive the view, and nothing
// guarantees a NUL after them, so data() is not a C string.
class Str {
public:
    // The largest size_t. As a result it means "not found"; as an argument it means "to the end"
    // for substr and "from the end" for rfind.
    static constexpr size_t npos = static_cast<size_t>(-1);

    constexpr Str() = default;
    constexpr Str(const char* data, size_t size) : data_(data), size_(size) {}
    // `s` must not be null; the view stops before its first NUL.
    constexpr Str(const char* s) : data_(s), size_(length(s)) {}
    template <class S>
    requires requires(const S& s) {
        static_cast<const char*>(s.data());
        static_cast<size_t>(s.size());
    }
    // A view made from a temporary string dangles once the full expression ends.
    constexpr Str(const S& s) : data_(s.data()), size_(s.size()) {}

    constexpr const char* data() const { return data_; }
    constexpr size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const char* begin() const { return data_; }
    constexpr const char* end() const { return data_ + size_; }
    // Indexing is unchecked, and front() and back() need a view that isn't empty.
    constexpr char operator[](size_t i) const { return data_[i]; }
    constexpr char front() const { return data_[0]; }
    constexpr char back() const { return data_[size_ - 1]; }

    constexpr Str substr(size_t from, size_t count = npos) const {
        // `from` is clamped first so that `size_ - from` can't wrap. With 5 bytes, substr(3) gives
        // the last 2 and substr(9) gives an empty view.
        if (from > size_) from = size_;
        if (count > size_ - from) count = size_ - from;
        return Str(data_ + from, count);
    }
    // Unlike substr, this doesn't clamp: `n` must be at most size(), or size_ wraps around. The
    // same holds for remove_suffix.
    constexpr void remove_prefix(size_t n) {
        data_ += n;
        size_ -= n;
    }
    constexpr void remove_suffix(size_t n) { size_ -= n; }

    constexpr size_t find(char c, size_t from = 0) const {
        for (size_t i = from; i < size_; ++i) {
            if (data_[i] == c) return i;
        }
        return npos;
    }
    // An empty `s` matches at `from` itself, as long as `from` is not past the end.
    constexpr size_t find(Str s, size_t from = 0) const {
        if (s.size_ > size_) return npos;
        for (size_t i = from; i + s.size_ <= size_; ++i) {
            if (Str(data_ + i, s.size_).equals(s)) return i;
        }
        return npos;
    }
    // The first byte at or after `from` that is one of `chars`.
    constexpr size_t find_first_of(Str chars, size_t from = 0) const {
        for (size_t i = from; i < size_; ++i) {
            if (chars.find(data_[i]) != npos) return i;
        }
        return npos;
    }
    constexpr size_t rfind(char c, size_t from = npos) const {
        if (size_ == 0) return npos;
        size_t i = from < size_ ? from : size_ - 1;
        // The index is unsigned, so the test for 0 must come before the decrement. In "a/b/c",
        // rfind('/', 2) looks at 2, then 1, and returns 1.
        for (;; --i) {
            if (data_[i] == c) return i;
            if (i == 0) return npos;
        }
    }
    constexpr size_t rfind(Str s, size_t from = npos) const {
        if (s.size_ > size_) return npos;
        // The last position where `s` still fits; `from` limits where a match may start, not where
        // it ends. For "ab" in "abab" this is 2, and with `from` 1 the search tries 1 and then
        // finds 0.
        size_t i = size_ - s.size_;
        if (from < i) i = from;
        for (;; --i) {
            if (Str(data_ + i, s.size_).equals(s)) return i;
            if (i == 0) return npos;
        }
    }
    constexpr bool starts_with(Str s) const {
        return size_ >= s.size_ && Str(data_, s.size_).equals(s);
    }
    constexpr bool starts_with(char c) const { return size_ > 0 && data_[0] == c; }
    constexpr bool ends_with(Str s) const {
        return size_ >= s.size_ && Str(data_ + size_ - s.size_, s.size_).equals(s);
    }
    constexpr bool ends_with(char c) const { return size_ > 0 && data_[size_ - 1] == c; }

    // <0, 0 or >0 as bytes compare, a prefix before what extends it.
    constexpr int compare(Str other) const {
        size_t n = size_ < other.size_ ? size_ : other.size_;
        for (size_t i = 0; i < n; ++i) {
            // Compared unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
            auto a = static_cast<unsigned char>(data_[i]);
            auto b = static_cast<unsigned char>(other.data_[i]);
            if (a != b) return a < b ? -1 : 1;
        }
        // The common part is equal, so length decides: "ab" against "abc" gives -1.
        return size_ == other.size_ ? 0 : (size_ < other.size_ ? -1 : 1);
    }

    // Lengths are compared first, so differing sizes never reach the byte comparison. The builtin
    // keeps this usable in constant expressions.
    constexpr bool equals(Str other) const {
        return size_ == other.size_ &&
               (size_ == 0 || __builtin_memcmp(data_, other.data_, size_) == 0);
    }

private:
    static constexpr size_t length(const char* s) { return __builtin_strlen(s); }

    // A default view points at a real empty string, not at null.
    const char* data_ = "";
    size_t size_ = 0;
};

// Free functions, so that every type that converts to Str compares with
// every other: String with "text", Text with Str, and so on.
constexpr bool operator==(Str a, Str b) { return a.equals(b); }
constexpr bool operator<(Str a, Str b) { return a.compare(b) < 0; }
constexpr bool operator>(Str a, Str b) { return b.compare(a) < 0; }
constexpr bool operator<=(Str a, Str b) { return a.compare(b) <= 0; }
constexpr bool operator>=(Str a, Str b) { return a.compare(b) >= 0; }

}  // namespace kestrow
