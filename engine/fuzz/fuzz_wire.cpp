// Arbitrary bytes through the C ABI, as a broken or hostile bridge could send
// them: every input must come back as an expansion or a compile error, with no
// crash, leak or undefined behaviour. The bridge's planning pass reads every
// expansion, and the raw bytes too, and must stay within its room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/kestrow_engine.h"

// Plans `wire` into a buffer of exactly the room the pass asks for, so that
// the sanitizers see any write past it.
static std::uint32_t plan(const std::uint8_t* wire, std::size_t len) {
    std::vector<std::uint32_t> ops(kestrow_bridge_plan_room(len));
    std::size_t ops_len = 0;
    std::uint32_t status = kestrow_bridge_plan(wire, len, ops.data(), &ops_len);
    if (ops_len * 4 > ops.size()) std::abort();
    return status;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::uint32_t kind = data[0] % 4;
    std::size_t split = 2 + (size > 2 ? data[1] % (size - 1) : 0);
    if (split > size) split = size;
    std::uint8_t* out = nullptr;
    std::size_t out_len = 0;
    std::uint32_t status =
        kestrow_expand(kind, data + 2, split - 2, data + split, size - split, &out, &out_len);
    if (status != KESTROW_OK) std::abort();     // no input may reach an internal error
    if (plan(out, out_len) != 0) std::abort();  // the engine writes well-formed records
    plan(data, size);
    kestrow_free(out, out_len);
    return 0;
}
