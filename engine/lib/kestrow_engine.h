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

#ifdef __cplusplus
}
#endif

#endif
