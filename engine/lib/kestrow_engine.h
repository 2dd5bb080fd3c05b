/* The C ABI between the Rust bridge and the engine.
 *
 * Token streams come in in the wire format of lib/wire.h and go out as a
 * plan for rebuilding them (lib/bridge_plan.h). Nothing unwinds across it. */
#ifndef KESTROW_ENGINE_H
#define KESTROW_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KESTROW_OK = 0,             /* *out holds the plan of the output */
    KESTROW_INTERNAL_ERROR = 1, /* *out holds a UTF-8 message for a panic */
};

/* kind: 0 derive(ULE), 1 derive(VarULE), 2 make_ule, 3 make_varule.
 * The derives ignore `arg`; both inputs are in the wire format. The buffer
 * returned in *out must be released with kestrow_free.
 *
 * On KESTROW_OK, *out holds the plan of the output token stream
 * (lib/bridge_plan.h): *ops_len operations of four uint32_t words each, in
 * the host's byte order (kind, span id, a, b), then the texts they point
 * into. The distinct identifiers and punctuation are numbered in the order
 * of the operations that build them (IDENT, RAW_IDENT, PUNCT); COPY repeats
 * one. Literals are never numbered. */
uint32_t kestrow_expand(uint32_t kind, const uint8_t* arg, size_t arg_len, const uint8_t* item,
                        size_t item_len, uint8_t** out, size_t* out_len, size_t* ops_len);

void kestrow_free(uint8_t* buffer, size_t len);

enum {
    KESTROW_OP_COPY = 0,      /* a: the number of the token to repeat */
    KESTROW_OP_IDENT = 1,     /* a, b: offset and length of the text among the texts */
    KESTROW_OP_RAW_IDENT = 2, /* a, b: the text after `r#` */
    KESTROW_OP_PUNCT = 3,     /* a: the character, b: 1 if joint */
    KESTROW_OP_LITERAL = 4,   /* a, b: the text */
    KESTROW_OP_BEGIN = 5,     /* a: the delimiter (0 `(`, 1 `{`, 2 `[`, 3 none) */
    KESTROW_OP_END = 6,
};

#ifdef __cplusplus
}
#endif

#endif
