/*
 * Turns the bridge's bytes into a tree of tokens, in one pass and without recursion. decode loops
 * over the records: a group begin puts the stream built so far aside on a stack, a group end
 * brings it back with the finished group appended, and read_leaf fills in the tokens between. All
 * reads go through one Reader, whose position only moves forward; a failed read ends the decoding
 * with an error, so no partial stream is returned.
 */
#include "lib/wire.h"

#include <string.h>

#include "base/format.h"
#include "base/move.h"
#include "syntax/parser.h"

namespace kestrow::wire {
namespace {

enum Tag : uint8_t {
    kIdent = 0,
    kPunct = 1,
    kLiteral = 2,
    kGroupBegin = 3,
    kGroupEnd = 4,
};

// Reads that fail rather than run past the end.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t len) : bytes_(bytes), len_(len) {}

    bool at_end() const { return at_ == len_; }
    // The offset of the next byte to read.
    size_t at() const { return at_; }

    bool u8(uint8_t& out) {
        if (at_ >= len_) return false;
        out = bytes_[at_++];
        return true;
    }

    // Little-endian.
    bool u32(uint32_t& out) {
        // The bytes left are compared, not a sum: at_ never passes len_, so the subtraction cannot
        // wrap.
        if (len_ - at_ < 4) return false;
        const uint8_t* p = bytes_ + at_;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Fields follow each other without padding, so the word may be unaligned and is copied
        // rather than read through a cast pointer.
        memcpy(&out, p, 4);
#else
        out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
        at_ += 4;
        return true;
    }

    // `len:u32 bytes[len]`: the offset of the bytes and their number. The
    // bytes are taken as they are: the compiler only ever hands over UTF-8.
    bool text(uint32_t& at, uint32_t& len) {
        // On failure the position may already be past the length; the callers give up rather than
        // read on.
        if (!u32(len) || len_ - at_ < len) return false;
        at = static_cast<uint32_t>(at_);
        at_ += len;
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t len_;
    size_t at_ = 0;
};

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
    // Every leaf starts with its span, so that is read before the tag is looked at; an unknown tag
    // fails after the switch. kestrow_expand takes kInternalSpan in the output as a sign of an
    // internal failure, so input may not carry it.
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
        // Cannot fail: at_end has just said that a byte is left.
        in.u8(tag);
        if (tag == kGroupBegin) {
            TokenTree group;
            group.kind = TokenTree::Kind::Group;
            if (!read_delimiter(in, group.delimiter) || !in.u32(group.span) ||
                !in.u32(group.open) || !in.u32(group.close) || group.span == kInternalSpan ||
                group.open == kInternalSpan || group.close == kInternalSpan) {
                return malformed();
            }
            // Checked before the push, so exactly kMaxNesting levels are accepted. The limit also
            // bounds the depth that input can add for passes that recurse into groups, such as
            // measure.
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
            // For a (b), the stack holds [a] beside the open group and current is [b]: the group
            // takes [b], current is [a] again, and the push gives [a, (b)].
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

}  // namespace kestrow::wire
