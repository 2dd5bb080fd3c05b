// Failures are values: one message at one range of input tokens.
#pragma once

#include "base/optional.h"
#include "base/result.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/token.h"

namespace kestrow {

struct Error {
    enum class Kind : uint8_t {
        User,      // a compile error at the user's tokens
        Internal,  // an invariant that earlier checks rule out did not hold
    };

    String message;
    SpanRange span;
    Kind kind = Kind::User;

    Error(String message, SpanRange span) : message(kestrow::move(message)), span(span) {}

    // An invariant failure: the C ABI hands it to the bridge, which turns
    // it into a panic with this message.
    static Error internal(String message) {
        Error e(kestrow::move(message), SpanRange::of(kInternalSpan));
        e.kind = Kind::Internal;
        return e;
    }
    bool is_internal() const { return kind == Kind::Internal; }

    // "::core::compile_error! { "message" }": the path and `!` carry the
    // first span, the brace group and the literal the last one, so that the
    // compiler underlines the whole range. An internal failure's tokens all
    // carry kInternalSpan, which is how the C ABI tells it from the rest.
    TokenStream to_compile_error() const;
};

// An invariant that earlier checks rule out did not hold: the tokens of
// Error::internal(message), for a generator to return (or splice) in place
// of its output. Nothing unwinds; the C ABI finds it in the output.
[[nodiscard]] TokenStream internal_error(Str message);

// The first internal failure anywhere in `output`, if any.
Optional<Error> find_internal_error(const TokenStream& output);

// The errors a macro's output reports: every `compile_error! { "message" }`
// in it, at any depth, in order, each at the range from the span of its path
// (the first) to that of its literal (the last).
Vec<Error> find_compile_errors(const TokenStream& output);

// A value or one error.
template <class T>
using Result = BasicResult<T, Error>;

}  // namespace kestrow
