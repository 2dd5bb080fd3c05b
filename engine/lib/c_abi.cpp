// The C ABI: bytes in, bytes out. Failures are values all the way here: an
// internal failure in the output becomes the internal-error status.
#include <stdlib.h>
#include <string.h>

#include "base/format.h"
#include "base/str.h"
#include "base/string.h"
#include "lib/bridge_plan.h"
#include "lib/entry.h"
#include "lib/kestrow_engine.h"
#include "lib/wire.h"
#include "syntax/error.h"
#include "syntax/parser.h"

namespace kestrow {
namespace {

Str as_view(const uint8_t* data, size_t len) {
    if (data == nullptr || len == 0) return {};
    return {reinterpret_cast<const char*>(data), len};
}

bool is_attribute(MacroKind kind) {
    return kind == MacroKind::MakeULE || kind == MacroKind::MakeVarULE;
}

// The expansion of one call, from the wire form of its inputs. A stream that
// does not decode is reported like any parse failure: the item's problem
// first, then the argument's.
TokenStream expand_bytes(MacroKind kind, Str arg_bytes, Str item_bytes) {
    auto item = wire::decode(item_bytes);
    if (!item) return item.error().to_compile_error();
    if (!is_attribute(kind)) return expand(kind, {}, *item);
    auto argument = wire::decode(arg_bytes);
    if (!argument) {
        if (auto parsed = parse_item(*item); !parsed) return parsed.error().to_compile_error();
        return argument.error().to_compile_error();
    }
    return expand(kind, *argument, *item);
}

// Hands `prefix` + `rest` to the caller in a buffer that kestrow_free
// releases. Allocates with malloc only, so that reporting a failure cannot
// throw; false when memory is exhausted.
bool hand_over(Str prefix, Str rest, uint8_t** out, size_t* out_len) noexcept {
    size_t len = prefix.size() + rest.size();
    auto* buffer = static_cast<uint8_t*>(malloc(len == 0 ? 1 : len));
    if (buffer == nullptr) return false;
    if (!prefix.empty()) memcpy(buffer, prefix.data(), prefix.size());
    if (!rest.empty()) memcpy(buffer + prefix.size(), rest.data(), rest.size());
    *out = buffer;
    *out_len = len;
    return true;
}

uint32_t fail(Str prefix, Str message, uint8_t** out, size_t* out_len) noexcept {
    hand_over(prefix, message, out, out_len);  // without memory the status still tells
    return KESTROW_INTERNAL_ERROR;
}

}  // namespace
}  // namespace kestrow

extern "C" uint32_t kestrow_expand(uint32_t kind, const uint8_t* arg, size_t arg_len,
                                   const uint8_t* item, size_t item_len, uint8_t** out,
                                   size_t* out_len, size_t* ops_len) {
    using namespace kestrow;
    if (out == nullptr || out_len == nullptr || ops_len == nullptr) return KESTROW_INTERNAL_ERROR;
    *out = nullptr;
    *out_len = 0;
    *ops_len = 0;
    if (kind > static_cast<uint32_t>(MacroKind::MakeVarULE)) {
        return fail("internal error: unknown macro kind ", to_string(kind), out, out_len);
    }
    auto tokens =
        expand_bytes(static_cast<MacroKind>(kind), as_view(arg, arg_len), as_view(item, item_len));
    bridge::Plan plan;
    bridge::plan(tokens, plan);
    // Only an answer with a token of the internal span can be a failure.
    if (plan.internal_span()) {
        if (auto failure = find_internal_error(tokens)) {
            return fail({}, failure->message, out, out_len);
        }
    }
    if (!plan.ok()) return fail("internal error: out of memory", {}, out, out_len);
    *out_len = plan.size();
    *ops_len = plan.op_count();
    *out = plan.release();  // written in place: no copy
    return KESTROW_OK;
}

extern "C" void kestrow_free(uint8_t* buffer, size_t /*len*/) { free(buffer); }
