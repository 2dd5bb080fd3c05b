// The engine's answer in the form the bridge rebuilds it from (see
// src/wire.rs and lib/kestrow_engine.h).
//
// The Rust side builds every token through the proc_macro API, and in the
// user's debug builds that Rust runs unoptimised: building a token costs it
// far more than copying one. An expansion holds few distinct tokens (`::`,
// `core`, `u8`, the user's type name...) used many times, so the plan
// numbers the distinct ones: the first use of a token becomes an operation
// that builds it, every later use an operation that copies the token built
// then. Most of the Rust loop is then a copy and a push.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/str.h"
#include "syntax/token.h"

namespace kestrow::bridge {

// One malloc'd buffer: op_count operations of four words each (kind
// KESTROW_OP_*, span id, a, b), then the texts they point into.
class Plan {
public:
    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan();

    // False when memory ran out.
    bool ok() const { return buffer_ != nullptr; }
    size_t op_count() const { return op_count_; }
    const uint32_t* ops() const { return reinterpret_cast<const uint32_t*>(buffer_); }
    Str texts() const;
    size_t size() const { return op_count_ * kOpSize + texts_size_; }
    // Whether a token carries kInternalSpan: the answer may be an internal
    // failure, which the caller looks for.
    bool internal_span() const { return internal_span_; }

    // Hands the buffer over, to be released with free().
    uint8_t* release();

    static constexpr size_t kOpSize = 4 * sizeof(uint32_t);

private:
    friend class Planner;
    uint8_t* buffer_ = nullptr;
    size_t op_count_ = 0;
    size_t texts_size_ = 0;
    bool internal_span_ = false;
};

// Two tokens are the same when their kind, text (or character and spacing)
// and span id are. Literals are built where they stand, never copied: the
// bridge may have to take one that is not a single token apart.
void plan(const TokenStream& tokens, Plan& out);

}  // namespace kestrow::bridge
