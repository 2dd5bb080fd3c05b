#include "lib/bridge_plan.h"

#include <stdlib.h>
#include <string.h>

#include "base/move.h"
#include "base/vec.h"
#include "lib/kestrow_engine.h"

namespace kestrow::bridge {

Plan::~Plan() { free(buffer_); }

Str Plan::texts() const {
    if (buffer_ == nullptr) return {};
    return {reinterpret_cast<const char*>(buffer_ + op_count_ * kOpSize), texts_size_};
}

uint8_t* Plan::release() {
    uint8_t* buffer = buffer_;
    buffer_ = nullptr;
    return buffer;
}

namespace {

// What the plan of `tokens` can take: an operation per leaf and two per
// group, and every text once at most.
void measure(const TokenStream& tokens, size_t& ops, size_t& texts) {
    for (const TokenTree& tt : tokens) {
        if (tt.is_group()) {
            ops += 2;
            measure(tt.stream, ops, texts);
        } else {
            ops += 1;
            texts += tt.text.size();
        }
    }
}

uint64_t word_at(const char* p) {
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

uint32_t word32_at(const char* p) {
    uint32_t word;
    memcpy(&word, p, 4);
    return word;
}

bool same_long_text(const TokenTree& a, const TokenTree& b) {
    size_t n = a.text.size();
    return n == b.text.size() && memcmp(a.text.data(), b.text.data(), n) == 0;
}

}  // namespace

// Writes the operations straight into the plan's buffer, sized in advance.
class Planner {
public:
    explicit Planner(Plan& out) : out_(out) {
        slots_.resize(256);
        entries_.reserve(128);
    }

    bool run(const TokenStream& tokens) {
        size_t ops = 0, texts = 0;
        measure(tokens, ops, texts);
        size_t size = ops * Plan::kOpSize + texts;
        out_.buffer_ = static_cast<uint8_t*>(malloc(size == 0 ? 1 : size));
        if (out_.buffer_ == nullptr) return false;
        op_ = reinterpret_cast<uint32_t*>(out_.buffer_);
        texts_ = text_ = reinterpret_cast<char*>(out_.buffer_ + ops * Plan::kOpSize);
        stream(tokens);
        out_.op_count_ = ops;
        // Copies write no text: the room left after the texts goes unused.
        out_.texts_size_ = static_cast<size_t>(text_ - texts_);
        return true;
    }

private:
    // What tells two identifiers or punctuation apart: the kind, the span, and
    // the text's length and bytes as two words (its first and last eight, which
    // overlap below sixteen bytes; longer texts compare in full after these).
    struct Key {
        uint64_t first;
        uint64_t last;
        uint64_t head;  // span, kind, and length or character and spacing

        static Key of(const TokenTree& tt) {
            Key key{0, 0, uint64_t(tt.span) << 32 | uint64_t(tt.kind) << 24};
            if (tt.is_punct()) {
                key.head |= static_cast<uint8_t>(tt.punct) | uint64_t(tt.spacing) << 8;
                return key;
            }
            const char* p = tt.text.data();
            size_t n = tt.text.size();
            key.head |= n & 0xFFFFFF;
            if (n >= 8) {
                key.first = word_at(p);
                key.last = word_at(p + n - 8);
            } else if (n >= 4) {
                key.first = uint64_t(word32_at(p)) << 32 | word32_at(p + n - 4);
            } else {
                for (size_t i = 0; i < n; ++i)
                    key.first = key.first << 8 | static_cast<uint8_t>(p[i]);
            }
            return key;
        }

        uint32_t hash() const {
            const uint64_t k = 0x9E3779B97F4A7C15ull;
            uint64_t h = (head ^ first) * k;
            h = (h ^ (h >> 29) ^ last) * k;
            return uint32_t(h >> 32);
        }

        friend bool operator==(const Key& a, const Key& b) {
            return a.head == b.head && a.first == b.first && a.last == b.last;
        }
    };

    struct Entry {
        Key key;
        const TokenTree* token;
        uint32_t number;  // among all the built tokens
    };

    void stream(const TokenStream& tokens) {
        for (const TokenTree& tt : tokens) {
            if (tt.span == kInternalSpan) out_.internal_span_ = true;
            switch (tt.kind) {
                case TokenTree::Kind::Group:
                    put(KESTROW_OP_BEGIN, tt.span, static_cast<uint32_t>(tt.delimiter), 0);
                    stream(tt.stream);
                    put(KESTROW_OP_END, 0, 0, 0);
                    break;
                case TokenTree::Kind::Literal:
                    put_text(KESTROW_OP_LITERAL, tt.span, tt.text.view());
                    break;
                default: leaf(tt);
            }
        }
    }

    void put(uint32_t kind, uint32_t span, uint32_t a, uint32_t b) {
        op_[0] = kind;
        op_[1] = span;
        op_[2] = a;
        op_[3] = b;
        op_ += 4;
    }

    void put_text(uint32_t kind, uint32_t span, Str text) {
        put(kind, span, static_cast<uint32_t>(text_ - texts_), static_cast<uint32_t>(text.size()));
        memcpy(text_, text.data(), text.size());
        text_ += text.size();
    }

    // An identifier or punctuation: a copy of the same token built before,
    // or the operation that builds it.
    void leaf(const TokenTree& tt) {
        if (tt.is_punct() && tt.span == kCallSite) return call_site_punct(tt);
        Key key = Key::of(tt);
        uint32_t hash = key.hash();
        size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (; slots_[i] != 0; i = (i + 1) & mask) {
            const Entry& entry = entries_[slots_[i] - 1];
            if (entry.key == key && (tt.text.size() <= 16 || same_long_text(*entry.token, tt))) {
                put(KESTROW_OP_COPY, 0, entry.number, 0);
                return;
            }
        }
        entries_.push_back(Entry{key, &tt, built_++});
        slots_[i] = static_cast<uint32_t>(entries_.size());
        if (2 * entries_.size() > slots_.size()) grow();
        if (tt.is_punct()) {
            put(KESTROW_OP_PUNCT, tt.span, static_cast<uint8_t>(tt.punct),
                tt.spacing == Spacing::Joint ? 1 : 0);
        } else if (tt.text.size() > 2 && tt.text.starts_with("r#")) {
            put_text(KESTROW_OP_RAW_IDENT, tt.span, tt.text.substr(2));
        } else {
            put_text(KESTROW_OP_IDENT, tt.span, tt.text.view());
        }
    }

    // Most punctuation is the engine's own, at the call site: numbered by
    // its character and spacing alone, without hashing.
    void call_site_punct(const TokenTree& tt) {
        bool joint = tt.spacing == Spacing::Joint;
        uint32_t& number = call_site_puncts_[joint][static_cast<uint8_t>(tt.punct)];
        if (number != 0) return put(KESTROW_OP_COPY, 0, number - 1, 0);
        number = ++built_;
        put(KESTROW_OP_PUNCT, kCallSite, static_cast<uint8_t>(tt.punct), joint ? 1 : 0);
    }

    // Twice the slots, the entries placed again: the table stays at most
    // half full.
    void grow() {
        Vec<uint32_t> wider;
        wider.resize(2 * slots_.size());
        size_t mask = wider.size() - 1;
        for (size_t n = 0; n < entries_.size(); ++n) {
            size_t i = entries_[n].key.hash() & mask;
            while (wider[i] != 0) i = (i + 1) & mask;
            wider[i] = static_cast<uint32_t>(n + 1);
        }
        slots_ = kestrow::move(wider);
    }

    Plan& out_;
    uint32_t* op_ = nullptr;
    char* texts_ = nullptr;
    char* text_ = nullptr;
    uint32_t built_ = 0;                      // distinct tokens numbered so far
    Vec<Entry> entries_;                      // the hashed ones, in the order met
    Vec<uint32_t> slots_;                     // open addressing: entry index + 1, 0 when free
    uint32_t call_site_puncts_[2][256] = {};  // [joint][character]: number + 1
};

void plan(const TokenStream& tokens, Plan& out) { Planner(out).run(tokens); }

}  // namespace kestrow::bridge
