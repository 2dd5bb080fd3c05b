/* The C ABI between the Rust bridge and the engine.
 *
 * Token streams cross it in the wire format of lib/wire.h. Nothing unwinds
 * across it: every C++ exception is caught and reported as status 1. */
#ifndef KESTROW_ENGINE_H
#define KESTROW_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KESTROW_OK = 0,             /* *out holds the output token stream */
    KESTROW_INTERNAL_ERROR = 1, /* *out holds a UTF-8 message for a panic */
};

/* kind: 0 derive(ULE), 1 derive(VarULE), 2 make_ule, 3 make_varule.
 * The derives ignore `arg`. The buffer returned in *out must be released
 * with kestrow_free. */
uint32_t kestrow_expand(uint32_t kind, const uint8_t* arg, size_t arg_len, const uint8_t* item,
                        size_t item_len, uint8_t** out, size_t* out_len);

void kestrow_free(uint8_t* buffer, size_t len);

/* The bridge's plan for rebuilding a token stream in the wire format
 * (lib/bridge_plan.cpp): operations of four words (kind, span id, a, b).
 * The distinct tokens are numbered in the order of the operations that
 * build them (IDENT, RAW_IDENT, PUNCT, LITERAL); COPY repeats one. */
enum {
    KESTROW_OP_COPY = 0,      /* a: the number of the token to repeat */
    KESTROW_OP_IDENT = 1,     /* a, b: offset and length of the text in the wire */
    KESTROW_OP_RAW_IDENT = 2, /* a, b: the text after `r#` */
    KESTROW_OP_PUNCT = 3,     /* a: the character, b: 1 if joint */
    KESTROW_OP_LITERAL = 4,   /* a, b: the text */
    KESTROW_OP_BEGIN = 5,     /* a: the delimiter (0 `(`, 1 `{`, 2 `[`, 3 none) */
    KESTROW_OP_END = 6,
};

/* The number of words kestrow_bridge_plan may write for `len` wire bytes. */
size_t kestrow_bridge_plan_room(size_t len);

/* Writes the plan of `wire` to `ops`, which has room for
 * kestrow_bridge_plan_room(len) words, and the number of operations to
 * *ops_len. Returns 0, or 1 when the bytes break the format. */
uint32_t kestrow_bridge_plan(const uint8_t* wire, size_t len, uint32_t* ops, size_t* ops_len);

#ifdef __cplusplus
}
#endif

#endif
