// Arbitrary bytes through the C ABI, as a broken or hostile bridge could send
// them: every input must come back as an expansion or a compile error, with no
// crash, leak or undefined behaviour, and its plan must be one the bridge
// follows: texts in bounds, copies of tokens built before, groups balanced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/kestrow_engine.h"

static bool well_formed(const std::uint8_t* out, std::size_t out_len, std::size_t ops) {
    if (ops > out_len / 16) return false;
    const std::size_t texts = out_len - 16 * ops;
    std::size_t built = 0, depth = 0;
    for (std::size_t n = 0; n < ops; ++n) {
        std::uint32_t op[4];
        std::memcpy(op, out + 16 * n, sizeof op);
        switch (op[0]) {
            case KESTROW_OP_COPY:
                if (op[2] >= built) return false;
                break;
            case KESTROW_OP_IDENT:
            case KESTROW_OP_RAW_IDENT: ++built; [[fallthrough]];
            case KESTROW_OP_LITERAL:
                if (op[2] > texts || op[3] > texts - op[2]) return false;
                break;
            case KESTROW_OP_PUNCT:
                ++built;
                if (op[3] > 1) return false;
                break;
            case KESTROW_OP_BEGIN:
                ++depth;
                if (op[2] > 3) return false;
                break;
            case KESTROW_OP_END:
                if (depth-- == 0) return false;
                break;
            default: return false;
        }
    }
    return depth == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::uint32_t kind = data[0] % 4;
    std::size_t split = 2 + (size > 2 ? data[1] % (size - 1) : 0);
    if (split > size) split = size;
    std::uint8_t* out = nullptr;
    std::size_t out_len = 0, ops = 0;
    std::uint32_t status =
        kestrow_expand(kind, data + 2, split - 2, data + split, size - split, &out, &out_len, &ops);
    if (status != KESTROW_OK) std::abort();  // no input may reach an internal error
    if (!well_formed(out, out_len, ops)) std::abort();
    kestrow_free(out, out_len);
    return 0;
}
