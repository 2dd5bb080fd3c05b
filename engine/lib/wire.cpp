#include "lib/wire.h"

#include <string.h>

#include "base/format.h"
#include "base/move.h"
#include "lib/wire_reader.h"
#include "syntax/parser.h"

namespace kestrow::wire {
namespace {

Error malformed() { return Error("malformed token stream", SpanRange::of(kCallSite)); }

bool read_delimiter(Reader& in, Delimiter& out) {
    uint8_t byte = 0;
    if (!in.u8(byte) || byte > 3) return false;
    out = static_cast<Delimiter>(byte);
    return true;
}

bool read_spacing(Reader& in, Spacing& out) {
    uint8_t byte = 0;
    if (!in.u8(byte) || byte > 1) return false;
    out = byte == 1 ? Spacing::Joint : Spacing::Alone;
    return true;
}

// A record's text, out of `bytes`, the bytes `in` reads.
bool read_text(Reader& in, Str bytes, Text& out) {
    uint32_t at = 0, len = 0;
    if (!in.text(at, len)) return false;
    out = Text(bytes.substr(at, len));
    return true;
}

// One ident, punct or literal record after its tag.
bool read_leaf(Reader& in, Str bytes, uint8_t tag, TokenTree& tt) {
    if (!in.u32(tt.span) || tt.span == kInternalSpan) return false;
    switch (tag) {
        case kIdent: tt.kind = TokenTree::Kind::Ident; return read_text(in, bytes, tt.text);
        case kLiteral: tt.kind = TokenTree::Kind::Literal; return read_text(in, bytes, tt.text);
        case kPunct: {
            tt.kind = TokenTree::Kind::Punct;
            uint8_t c = 0;
            if (!in.u8(c)) return false;
            tt.punct = static_cast<char>(c);
            return read_spacing(in, tt.spacing);
        }
    }
    return false;
}

// Record sizes.
constexpr size_t kLeafHeaderSize = 1 + 4;          // tag, span
constexpr size_t kGroupBeginSize = 1 + 1 + 3 * 4;  // tag, delimiter, three spans
constexpr size_t kGroupEndSize = 1;

// Visits the records of `tokens` in order without recursion: `leaf(tt)` for
// idents, puncts and literals, `begin(group)` and `end()` around each group.
template <class Leaf, class Begin, class End>
void for_each_record(const TokenStream& tokens, Leaf leaf, Begin begin, End end) {
    struct Frame {
        const TokenStream* stream;
        size_t next;
    };
    Vec<Frame> stack;
    stack.push_back(Frame{&tokens, 0});
    while (!stack.empty()) {
        auto& [stream, next] = stack.back();
        if (next == stream->size()) {
            stack.pop_back();
            if (!stack.empty()) end();
            continue;
        }
        const TokenTree& tt = (*stream)[next++];
        if (tt.is_group()) {
            begin(tt);
            stack.push_back(Frame{&tt.stream, 0});  // `stream` and `next` are dead from here
        } else {
            leaf(tt);
        }
    }
}

// Writes through a raw cursor: the size is known in advance.
struct Writer {
    uint8_t* at;

    void u8(uint8_t v) { *at++ = v; }
    // One four-byte store rather than four byte stores (each of which could
    // alias `at` and force a reload).
    void u32(uint32_t v) {
        const uint8_t le[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                               static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        memcpy(at, le, 4);
        at += 4;
    }
    void text(Str text) {
        u32(static_cast<uint32_t>(text.size()));
        memcpy(at, text.data(), text.size());
        at += text.size();
    }
};

uint8_t leaf_tag(const TokenTree& tt) {
    switch (tt.kind) {
        case TokenTree::Kind::Ident: return kIdent;
        case TokenTree::Kind::Literal: return kLiteral;
        default: return kPunct;
    }
}

}  // namespace

Result<TokenStream> decode(Str bytes) {
    // Open groups, innermost last; each keeps the stream it interrupted.
    struct Open {
        TokenTree group;
        TokenStream outer;
    };
    Vec<Open> open;
    TokenStream current;
    Reader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    while (!in.at_end()) {
        uint8_t tag = 0;
        in.u8(tag);
        if (tag == kGroupBegin) {
            TokenTree group;
            group.kind = TokenTree::Kind::Group;
            if (!read_delimiter(in, group.delimiter) || !in.u32(group.span) ||
                !in.u32(group.open) || !in.u32(group.close) || group.span == kInternalSpan ||
                group.open == kInternalSpan || group.close == kInternalSpan) {
                return malformed();
            }
            if (open.size() >= static_cast<size_t>(kMaxNesting)) {
                return Error("token groups nest too deeply (more than " + to_string(kMaxNesting) +
                                 " levels)",
                             SpanRange{group.open, group.close});
            }
            open.push_back({kestrow::move(group), kestrow::move(current)});
            current = TokenStream();
        } else if (tag == kGroupEnd) {
            if (open.empty()) return malformed();
            Open done = kestrow::move(open.back());
            open.pop_back();
            done.group.stream = kestrow::move(current);
            current = kestrow::move(done.outer);
            current.push_back(kestrow::move(done.group));
        } else {
            TokenTree tt;
            if (!read_leaf(in, bytes, tag, tt)) return malformed();
            current.push_back(kestrow::move(tt));
        }
    }
    if (!open.empty()) return malformed();
    return current;
}

size_t encoded_size(const TokenStream& tokens) {
    size_t size = 0;
    for_each_record(
        tokens,
        [&](const TokenTree& tt) {
            size += kLeafHeaderSize + (tt.is_punct() ? 2 : 4 + tt.text.size());
        },
        [&](const TokenTree&) { size += kGroupBeginSize; }, [&] { size += kGroupEndSize; });
    return size;
}

void encode_to(const TokenStream& tokens, uint8_t* out) {
    Writer w{out};
    for_each_record(
        tokens,
        [&](const TokenTree& tt) {
            w.u8(leaf_tag(tt));
            w.u32(tt.span);
            if (tt.is_punct()) {
                w.u8(static_cast<uint8_t>(tt.punct));
                w.u8(tt.spacing == Spacing::Joint ? 1 : 0);
            } else {
                w.text(tt.text);
            }
        },
        [&](const TokenTree& group) {
            w.u8(kGroupBegin);
            w.u8(static_cast<uint8_t>(group.delimiter));
            w.u32(group.span);
            w.u32(group.open);
            w.u32(group.close);
        },
        [&] { w.u8(kGroupEnd); });
}

}  // namespace kestrow::wire
