// The text of an identifier or a literal token. Nearly every such text is
// short, so up to kInline bytes are kept inside the object: copying a token,
// which generated code does for every token it emits, then never allocates.
// Longer texts live on the heap. Reads go through std::string_view.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrow {

class Text {
public:
    static constexpr std::size_t kInline = 23;

    Text() noexcept { set_inline_size(0); }
    Text(std::string_view s) { init(s.data(), s.size()); }
    Text(const char* s) : Text(std::string_view(s)) {}
    Text(const std::string& s) : Text(std::string_view(s)) {}

    Text(const Text& other) {
        if (other.on_heap()) {
            init(other.heap_data(), other.heap_size());
        } else {
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        }
    }
    Text(Text&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.set_inline_size(0);
    }
    Text& operator=(const Text& other) {
        if (this != &other) *this = Text(other);
        return *this;
    }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.set_inline_size(0);
        }
        return *this;
    }
    ~Text() { release(); }

    const char* data() const { return on_heap() ? heap_data() : reinterpret_cast<const char*>(bytes_); }
    std::size_t size() const { return on_heap() ? heap_size() : bytes_[kTag]; }
    bool empty() const { return size() == 0; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char operator[](std::size_t i) const { return data()[i]; }
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }

    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }

    // The std::string_view queries, for code written against strings.
    std::size_t find(std::string_view s, std::size_t from = 0) const { return view().find(s, from); }
    std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }
    std::size_t rfind(std::string_view s, std::size_t from = std::string_view::npos) const {
        return view().rfind(s, from);
    }
    std::size_t rfind(char c, std::size_t from = std::string_view::npos) const { return view().rfind(c, from); }
    std::string_view substr(std::size_t from, std::size_t count = std::string_view::npos) const {
        return view().substr(from, count);
    }
    bool starts_with(std::string_view s) const { return view().starts_with(s); }
    bool starts_with(char c) const { return view().starts_with(c); }
    bool ends_with(std::string_view s) const { return view().ends_with(s); }
    bool ends_with(char c) const { return view().ends_with(c); }

    friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
    friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Text& a, const char* b) { return a.view() == b; }
    friend bool operator==(const Text& a, const std::string& b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const Text& a, const Text& b) { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const Text& a, std::string_view b) { return a.view() <=> b; }

private:
    // bytes_[kTag] is the inline length, or kHeap when bytes_ holds a heap
    // pointer and a length instead.
    static constexpr std::size_t kTag = sizeof(char*) + sizeof(std::size_t) + 7;
    static constexpr unsigned char kHeap = 0xFF;
    static_assert(kTag == kInline);

    bool on_heap() const { return bytes_[kTag] == kHeap; }
    void set_inline_size(std::size_t n) { bytes_[kTag] = static_cast<unsigned char>(n); }
    const char* heap_data() const {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::size_t heap_size() const {
        std::size_t n;
        std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
        return n;
    }

    void init(const char* s, std::size_t n) {
        if (n <= kInline) {
            if (n > 0) std::memcpy(bytes_, s, n);
            set_inline_size(n);
            return;
        }
        char* p = new char[n];
        std::memcpy(p, s, n);
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + sizeof p, &n, sizeof n);
        bytes_[kTag] = kHeap;
    }
    void release() {
        if (on_heap()) delete[] heap_data();
    }

    alignas(8) unsigned char bytes_[kInline + 1];
};

inline std::string operator+(std::string_view a, const Text& b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b.view());
    return out;
}
inline std::string operator+(const Text& a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a.view());
    out.append(b);
    return out;
}
inline std::string operator+(const Text& a, const Text& b) { return a + b.view(); }
inline std::string operator+(const char* a, const Text& b) { return std::string_view(a) + b; }
inline std::string operator+(const Text& a, const char* b) { return a + std::string_view(b); }
inline std::string operator+(const std::string& a, const Text& b) { return std::string_view(a) + b; }
inline std::string operator+(const Text& a, const std::string& b) { return a + std::string_view(b); }

std::ostream& operator<<(std::ostream& out, const Text& text);

}  // namespace kestrow
