// Reading the records of lib/wire.h: the tags, and reads that fail rather
// than run past the end. Shared by the decoder of the bridge's input
// (lib/wire.cpp) and the planning pass over the engine's answer
// (lib/bridge_plan.cpp). C headers only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace kestrow::wire {

enum Tag : uint8_t {
    kIdent = 0,
    kPunct = 1,
    kLiteral = 2,
    kGroupBegin = 3,
    kGroupEnd = 4,
};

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
        if (len_ - at_ < 4) return false;
        const uint8_t* p = bytes_ + at_;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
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

}  // namespace kestrow::wire
