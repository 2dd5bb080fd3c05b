// Plans how the bridge rebuilds an expansion's tokens (see src/wire.rs).
//
// The Rust side builds every token through the proc_macro API, and in the
// user's debug builds that Rust runs unoptimised: reading a record, slicing
// its text, checking it is UTF-8 and building the token cost it about a
// thousand instructions, three times what the compiler then spends taking
// the token in. An expansion holds few distinct tokens (`::`, `core`, `u8`, the
// user's type name...) used many times, so this pass, optimised in every
// build, numbers the distinct ones: the first use of a token becomes an
// operation that builds it, every later use an operation that copies the
// token built then. Most of the Rust loop is then a copy and a push.
//
// Two tokens are the same when their kind, text (or character and spacing)
// and span id are. Written against the C headers only; no state outlives a
// call.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lib/kestrow_engine.h"
#include "lib/wire_reader.h"

namespace {

using namespace kestrow::wire;  // Reader and the record tags

// A token record: its kind, span id, and text or character.
struct Token {
    uint8_t tag;
    uint8_t ch;
    uint8_t joint;
    uint32_t span;
    uint32_t text;
    uint32_t len;
};

// A record's bytes are its identity: tag, span id, then the text with its
// length, or the character and spacing. Hashed a word at a time.
struct Key {
    uint32_t at;
    uint32_t len;
    uint32_t hash;
};

uint64_t word_at(const uint8_t* p) {
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

uint32_t word32_at(const uint8_t* p) {
    uint32_t word;
    memcpy(&word, p, 4);
    return word;
}

// Records are 7 bytes long at least: the last word overlaps the one before
// it rather than being assembled byte by byte.
uint32_t hash_of(const uint8_t* p, size_t n) {
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = n * k;
    if (n < 8) {
        h = (h ^ (uint64_t(word32_at(p)) << 32 | word32_at(p + n - 4))) * k;
    } else {
        for (size_t i = 0; i + 8 < n; i += 8) h = ((h ^ word_at(p + i)) * k) ^ (h >> 29);
        h = (h ^ word_at(p + n - 8)) * k;
    }
    return uint32_t(h >> 32);
}

// Short records compare as two overlapping words each.
bool same_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n < 8) return word32_at(a) == word32_at(b) && word32_at(a + n - 4) == word32_at(b + n - 4);
    if (n <= 16) return word_at(a) == word_at(b) && word_at(a + n - 8) == word_at(b + n - 8);
    return memcmp(a, b, n) == 0;
}

// The distinct records met so far, found by an open-addressing table of
// their numbers plus one (0: a free slot), kept at most half full.
struct Tokens {
    const uint8_t* wire;
    Key* keys;
    uint32_t count;
    uint32_t* slots;
    uint32_t mask;

    // The number of the record at [at, at + len); `*fresh` tells whether it
    // is the first of its kind. False when the table cannot grow.
    bool number(uint32_t at, uint32_t len, uint32_t* number, bool* fresh) {
        uint32_t hash = hash_of(wire + at, len);
        uint32_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            uint32_t slot = slots[i];
            if (slot == 0) break;
            const Key& key = keys[slot - 1];
            if (key.hash == hash && key.len == len && same_bytes(wire + key.at, wire + at, len)) {
                *number = slot - 1;
                *fresh = false;
                return true;
            }
        }
        keys[count] = Key{at, len, hash};
        slots[i] = count + 1;
        *number = count++;
        *fresh = true;
        return 2 * count <= mask || grow();
    }

    bool grow() {
        uint32_t size = 2 * (mask + 1);
        uint32_t* wider = static_cast<uint32_t*>(calloc(size, sizeof(uint32_t)));
        if (wider == nullptr) return false;
        free(slots);
        slots = wider;
        mask = size - 1;
        for (uint32_t n = 0; n < count; ++n) {
            uint32_t i = keys[n].hash & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = n + 1;
        }
        return true;
    }
};

struct Ops {
    uint32_t* words;
    size_t count;

    void put(uint32_t kind, uint32_t span, uint32_t a, uint32_t b) {
        uint32_t* o = words + count * 4;
        o[0] = kind;
        o[1] = span;
        o[2] = a;
        o[3] = b;
        ++count;
    }
};

// The operation that builds the fresh token `t`.
void build(const uint8_t* wire, const Token& t, Ops* ops) {
    switch (t.tag) {
        case kIdent:
            if (t.len > 2 && wire[t.text] == 'r' && wire[t.text + 1] == '#') {
                ops->put(KESTROW_OP_RAW_IDENT, t.span, t.text + 2, t.len - 2);
            } else {
                ops->put(KESTROW_OP_IDENT, t.span, t.text, t.len);
            }
            break;
        case kLiteral: ops->put(KESTROW_OP_LITERAL, t.span, t.text, t.len); break;
        default: ops->put(KESTROW_OP_PUNCT, t.span, t.ch, t.joint);
    }
}

// Every record but a group's end takes 7 bytes at least, and each end
// belongs to a begin of 14: a record per 7 bytes, at most.
size_t max_records(size_t len) { return len / 7 + 2; }

}  // namespace

extern "C" {

size_t kestrow_bridge_plan_room(size_t len) { return 4 * max_records(len); }

uint32_t kestrow_bridge_plan(const uint8_t* wire, size_t len, uint32_t* ops, size_t* ops_len) {
    *ops_len = 0;
    if (len > UINT32_MAX / 4) return 1;
    size_t room = max_records(len);
    const uint32_t slots = 256;
    Key* keys = static_cast<Key*>(malloc(room * sizeof(Key)));
    uint32_t* table = static_cast<uint32_t*>(calloc(slots, sizeof(uint32_t)));
    if (keys == nullptr || table == nullptr) {
        free(keys);
        free(table);
        return 1;
    }
    Tokens tokens{wire, keys, 0, table, slots - 1};
    Ops out{ops, 0};
    Reader reader(wire, len);
    uint32_t depth = 0;
    bool ok = true;
    uint8_t tag = 0;
    while (ok && reader.u8(tag)) {
        if (out.count == room) {
            ok = false;
            break;
        }
        uint32_t start = uint32_t(reader.at() - 1);
        Token t{};
        t.tag = tag;
        switch (tag) {
            case kIdent:
            case kLiteral: ok = reader.u32(t.span) && reader.text(t.text, t.len); break;
            case kPunct:
                ok = reader.u32(t.span) && reader.u8(t.ch) && reader.u8(t.joint) && t.joint <= 1;
                break;
            case kGroupBegin: {
                uint32_t ignored = 0;
                ok = reader.u8(t.ch) && t.ch <= 3 && reader.u32(t.span) && reader.u32(ignored) &&
                     reader.u32(ignored);
                if (ok) {
                    ++depth;
                    out.put(KESTROW_OP_BEGIN, t.span, t.ch, 0);
                }
                continue;
            }
            case kGroupEnd:
                ok = depth > 0;
                if (ok) {
                    --depth;
                    out.put(KESTROW_OP_END, 0, 0, 0);
                }
                continue;
            default: ok = false; continue;
        }
        if (!ok) break;
        uint32_t number = 0;
        bool fresh = false;
        if (!tokens.number(start, uint32_t(reader.at()) - start, &number, &fresh)) {
            ok = false;
            break;
        }
        if (fresh) {
            build(wire, t, &out);
        } else {
            out.put(KESTROW_OP_COPY, 0, number, 0);
        }
    }
    ok = ok && depth == 0;
    *ops_len = ok ? out.count : 0;
    free(keys);
    free(tokens.slots);
    return ok ? 0 : 1;
}

}  // extern "C"
