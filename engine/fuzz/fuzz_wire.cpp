// Arbitrary bytes through the C ABI, as a broken or hostile bridge could send
// them: every input must come back as an expansion or a compile error, with no
// crash, leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lib/kestrow_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::uint32_t kind = data[0] % 4;
    std::size_t split = 2 + (size > 2 ? data[1] % (size - 1) : 0);
    if (split > size) split = size;
    std::uint8_t* out = nullptr;
    std::size_t out_len = 0;
    std::uint32_t status =
        kestrow_expand(kind, data + 2, split - 2, data + split, size - split, &out, &out_len);
    if (status != KESTROW_OK) std::abort();  // no input may reach an internal error
    kestrow_free(out, out_len);
    return 0;
}
