// The text of an identifier or a literal token. Nearly every such text is
// short, so up to kInline bytes are kept inside the object: copying a token,
// which generated code does for every token it emits, then never allocates.
// Longer texts live on the heap. Reads go through Str.
#pragma once

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base/move.h"
#include "base/str.h"

namespace kestrow {

class Text {
public:
    static constexpr size_t kInline = 23;
    // Its bytes hold either the text or a pointer to the heap.
    using RelocatesBytewise = void;

    Text() noexcept { set_inline_size(0); }
    Text(Str s) { init(s.data(), s.size()); }
    Text(const char* s) : Text(Str(s)) {}
    template <class S>
    requires requires(const S& s) {
        static_cast<const char*>(s.data());
        static_cast<size_t>(s.size());
    }
    Text(const S& s) : Text(Str(s.data(), s.size())) {}

    Text(const Text& other) {
        if (other.on_heap()) {
            init(other.heap_data(), other.heap_size());
        } else {
            memcpy(bytes_, other.bytes_, sizeof bytes_);
        }
    }
    Text(Text&& other) noexcept {
        memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.set_inline_size(0);
    }
    Text& operator=(const Text& other) {
        if (this != &other) *this = Text(other);
        return *this;
    }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.set_inline_size(0);
        }
        return *this;
    }
    ~Text() { release(); }

    const char* data() const {
        return on_heap() ? heap_data() : reinterpret_cast<const char*>(bytes_);
    }
    size_t size() const { return on_heap() ? heap_size() : bytes_[kTag]; }
    bool empty() const { return size() == 0; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char operator[](size_t i) const { return data()[i]; }

    Str view() const { return {data(), size()}; }

    // The Str queries, for code written against strings.
    size_t find(Str s, size_t from = 0) const { return view().find(s, from); }
    size_t find(char c, size_t from = 0) const { return view().find(c, from); }
    Str substr(size_t from, size_t count = Str::npos) const { return view().substr(from, count); }
    bool starts_with(Str s) const { return view().starts_with(s); }
    bool starts_with(char c) const { return view().starts_with(c); }

private:
    // bytes_[kTag] is the inline length, or kHeap when bytes_ holds a heap
    // pointer and a length instead. Both fit below the tag whatever the
    // width of a pointer, up to 8 bytes.
    static constexpr size_t kTag = kInline;
    static constexpr unsigned char kHeap = 0xFF;
    static_assert(sizeof(char*) + sizeof(size_t) <= kTag,
                  "a heap pointer and its length fit before the tag");
    static_assert(kInline < kHeap, "an inline length is never the heap tag");

    bool on_heap() const { return bytes_[kTag] == kHeap; }
    void set_inline_size(size_t n) { bytes_[kTag] = static_cast<unsigned char>(n); }
    const char* heap_data() const {
        const char* p;
        memcpy(&p, bytes_, sizeof p);
        return p;
    }
    size_t heap_size() const {
        size_t n;
        memcpy(&n, bytes_ + sizeof(char*), sizeof n);
        return n;
    }

    void init(const char* s, size_t n) {
        if (n <= kInline) {
            if (n > 0) memcpy(bytes_, s, n);
            set_inline_size(n);
            return;
        }
        init_heap(s, n);
    }
    [[gnu::noinline]] void init_heap(const char* s, size_t n) {
        auto* p = static_cast<char*>(malloc(n));
        if (!p) out_of_memory();
        memcpy(p, s, n);
        memcpy(bytes_, &p, sizeof p);
        memcpy(bytes_ + sizeof p, &n, sizeof n);
        bytes_[kTag] = kHeap;
    }
    void release() {
        if (on_heap()) release_heap();
    }
    [[gnu::noinline]] void release_heap() { free(const_cast<char*>(heap_data())); }

    alignas(8) unsigned char bytes_[kInline + 1];
};

}  // namespace kestrow
