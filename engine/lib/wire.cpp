#include "lib/wire.h"

#include <cstring>
#include <utility>

#include "syntax/parser.h"

namespace kestrow::wire {
namespace {

enum Tag : std::uint8_t {
    kIdent = 0,
    kPunct = 1,
    kLiteral = 2,
    kGroupBegin = 3,
    kGroupEnd = 4,
};

// Bounds-checked reads; every read fails rather than run past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool at_end() const { return at_ == bytes_.size(); }

    bool u8(std::uint8_t& out) {
        if (bytes_.size() - at_ < 1) return false;
        out = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }

    bool u32(std::uint32_t& out) {
        if (bytes_.size() - at_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            out |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_ + i])) << (8 * i);
        }
        at_ += 4;
        return true;
    }

    // `len:u32 bytes[len]`. The bytes are taken as they are: the compiler
    // only ever hands over UTF-8, and nothing here depends on it.
    bool text(Text& out) {
        std::uint32_t len = 0;
        if (!u32(len) || bytes_.size() - at_ < len) return false;
        out = Text(bytes_.substr(at_, len));
        at_ += len;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

Error malformed() { return Error("malformed token stream", SpanRange::of(kCallSite)); }

bool read_delimiter(Reader& in, Delimiter& out) {
    std::uint8_t byte = 0;
    if (!in.u8(byte) || byte > 3) return false;
    out = static_cast<Delimiter>(byte);
    return true;
}

bool read_spacing(Reader& in, Spacing& out) {
    std::uint8_t byte = 0;
    if (!in.u8(byte) || byte > 1) return false;
    out = byte == 1 ? Spacing::Joint : Spacing::Alone;
    return true;
}

// One ident, punct or literal record after its tag.
bool read_leaf(Reader& in, std::uint8_t tag, TokenTree& tt) {
    if (!in.u32(tt.span)) return false;
    switch (tag) {
        case kIdent:
            tt.kind = TokenTree::Kind::Ident;
            return in.text(tt.text);
        case kLiteral:
            tt.kind = TokenTree::Kind::Literal;
            return in.text(tt.text);
        case kPunct: {
            tt.kind = TokenTree::Kind::Punct;
            std::uint8_t c = 0;
            if (!in.u8(c)) return false;
            tt.punct = static_cast<char>(c);
            return read_spacing(in, tt.spacing);
        }
    }
    return false;
}

// Record sizes.
constexpr std::size_t kLeafHeaderSize = 1 + 4;        // tag, span
constexpr std::size_t kGroupBeginSize = 1 + 1 + 3 * 4;  // tag, delimiter, three spans
constexpr std::size_t kGroupEndSize = 1;

// Visits the records of `tokens` in order without recursion: `leaf(tt)` for
// idents, puncts and literals, `begin(group)` and `end()` around each group.
template <class Leaf, class Begin, class End>
void for_each_record(const TokenStream& tokens, Leaf leaf, Begin begin, End end) {
    std::vector<std::pair<const TokenStream*, std::size_t>> stack;
    stack.emplace_back(&tokens, 0);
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
            stack.emplace_back(&tt.stream, 0);  // `stream` and `next` are dead from here
        } else {
            leaf(tt);
        }
    }
}

// Writes through a raw cursor: the size is known in advance.
struct Writer {
    std::uint8_t* at;

    void u8(std::uint8_t v) { *at++ = v; }
    // One four-byte store rather than four byte stores (each of which could
    // alias `at` and force a reload).
    void u32(std::uint32_t v) {
        const std::uint8_t le[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                    static_cast<std::uint8_t>(v >> 16),
                                    static_cast<std::uint8_t>(v >> 24)};
        std::memcpy(at, le, 4);
        at += 4;
    }
    void text(std::string_view text) {
        u32(static_cast<std::uint32_t>(text.size()));
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
};

std::uint8_t leaf_tag(const TokenTree& tt) {
    switch (tt.kind) {
        case TokenTree::Kind::Ident: return kIdent;
        case TokenTree::Kind::Literal: return kLiteral;
        default: return kPunct;
    }
}

}  // namespace

Result<TokenStream> decode(std::string_view bytes) {
    // Open groups, innermost last; each keeps the stream it interrupted.
    struct Open {
        TokenTree group;
        TokenStream outer;
    };
    std::vector<Open> open;
    TokenStream current;
    Reader in(bytes);
    while (!in.at_end()) {
        std::uint8_t tag = 0;
        in.u8(tag);
        if (tag == kGroupBegin) {
            TokenTree group;
            group.kind = TokenTree::Kind::Group;
            if (!read_delimiter(in, group.delimiter) || !in.u32(group.span) ||
                !in.u32(group.open) || !in.u32(group.close)) {
                return malformed();
            }
            if (open.size() >= static_cast<std::size_t>(kMaxNesting)) {
                return Error("token groups nest too deeply (more than " +
                                 std::to_string(kMaxNesting) + " levels)",
                             SpanRange{group.open, group.close});
            }
            open.push_back({std::move(group), std::move(current)});
            current = TokenStream();
        } else if (tag == kGroupEnd) {
            if (open.empty()) return malformed();
            Open done = std::move(open.back());
            open.pop_back();
            done.group.stream = std::move(current);
            current = std::move(done.outer);
            current.push_back(std::move(done.group));
        } else {
            TokenTree tt;
            if (!read_leaf(in, tag, tt)) return malformed();
            current.push_back(std::move(tt));
        }
    }
    if (!open.empty()) return malformed();
    return current;
}

std::size_t encoded_size(const TokenStream& tokens) {
    std::size_t size = 0;
    for_each_record(
        tokens,
        [&](const TokenTree& tt) {
            size += kLeafHeaderSize + (tt.is_punct() ? 2 : 4 + tt.text.size());
        },
        [&](const TokenTree&) { size += kGroupBeginSize; }, [&] { size += kGroupEndSize; });
    return size;
}

void encode_to(const TokenStream& tokens, std::uint8_t* out) {
    Writer w{out};
    for_each_record(
        tokens,
        [&](const TokenTree& tt) {
            w.u8(leaf_tag(tt));
            w.u32(tt.span);
            if (tt.is_punct()) {
                w.u8(static_cast<std::uint8_t>(tt.punct));
                w.u8(tt.spacing == Spacing::Joint ? 1 : 0);
            } else {
                w.text(tt.text);
            }
        },
        [&](const TokenTree& group) {
            w.u8(kGroupBegin);
            w.u8(static_cast<std::uint8_t>(group.delimiter));
            w.u32(group.span);
            w.u32(group.open);
            w.u32(group.close);
        },
        [&] { w.u8(kGroupEnd); });
}

std::vector<std::uint8_t> encode(const TokenStream& tokens) {
    std::vector<std::uint8_t> out(encoded_size(tokens));
    encode_to(tokens, out.data());
    return out;
}

}  // namespace kestrow::wire
