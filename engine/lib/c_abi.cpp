// The C ABI: bytes in, bytes out, and no exception past this file.
#include "lib/kestrow_engine.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "lib/entry.h"
#include "lib/wire.h"
#include "syntax/error.h"
#include "syntax/parser.h"

namespace kestrow {
namespace {

std::string_view as_view(const std::uint8_t* data, std::size_t len) {
    if (data == nullptr || len == 0) return {};
    return {reinterpret_cast<const char*>(data), len};
}

bool is_attribute(MacroKind kind) {
    return kind == MacroKind::MakeULE || kind == MacroKind::MakeVarULE;
}

// The expansion of one call, from the wire form of its inputs. A stream that
// does not decode is reported like any parse failure: the item's problem
// first, then the argument's.
TokenStream expand_bytes(MacroKind kind, std::string_view arg_bytes, std::string_view item_bytes) {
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
bool hand_over(std::string_view prefix, std::string_view rest, std::uint8_t** out,
               std::size_t* out_len) noexcept {
    std::size_t len = prefix.size() + rest.size();
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(len == 0 ? 1 : len));
    if (buffer == nullptr) return false;
    if (!prefix.empty()) std::memcpy(buffer, prefix.data(), prefix.size());
    if (!rest.empty()) std::memcpy(buffer + prefix.size(), rest.data(), rest.size());
    *out = buffer;
    *out_len = len;
    return true;
}

std::uint32_t fail(std::string_view prefix, std::string_view message, std::uint8_t** out,
                   std::size_t* out_len) noexcept {
    hand_over(prefix, message, out, out_len);  // without memory the status still tells
    return KESTROW_INTERNAL_ERROR;
}

}  // namespace
}  // namespace kestrow

extern "C" uint32_t kestrow_expand(uint32_t kind, const uint8_t* arg, size_t arg_len,
                                   const uint8_t* item, size_t item_len, uint8_t** out,
                                   size_t* out_len) {
    using namespace kestrow;
    if (out == nullptr || out_len == nullptr) return KESTROW_INTERNAL_ERROR;
    *out = nullptr;
    *out_len = 0;
    try {
        if (kind > static_cast<std::uint32_t>(MacroKind::MakeVarULE)) {
            internal_error("internal error: unknown macro kind " + std::to_string(kind));
        }
        auto tokens = expand_bytes(static_cast<MacroKind>(kind), as_view(arg, arg_len),
                                   as_view(item, item_len));
        // Encoded straight into the buffer handed out: no copy.
        std::size_t size = wire::encoded_size(tokens);
        auto* buffer = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
        if (buffer == nullptr) return fail("internal error: out of memory", {}, out, out_len);
        wire::encode_to(tokens, buffer);
        *out = buffer;
        *out_len = size;
        return KESTROW_OK;
    } catch (const InternalError& e) {
        return fail({}, e.what(), out, out_len);
    } catch (const std::exception& e) {
        return fail("internal error: ", e.what(), out, out_len);
    } catch (...) {
        return fail("internal error: unknown exception", {}, out, out_len);
    }
}

extern "C" void kestrow_free(uint8_t* buffer, size_t /*len*/) { std::free(buffer); }
