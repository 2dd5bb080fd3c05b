// Failures are values: one message at one range of input tokens.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/token.h"

namespace kestrow {

struct Error {
    std::string message;
    SpanRange span;

    Error(std::string message, SpanRange span) : message(std::move(message)), span(span) {}

    // "::core::compile_error! { "message" }": the path and `!` carry the
    // first span, the brace group and the literal the last one, so that the
    // compiler underlines the whole range.
    TokenStream to_compile_error() const;
};

// The errors a macro's output reports: every `compile_error! { "message" }`
// in it, at any depth, in order, each at the range from the span of its path
// (the first) to that of its literal (the last).
std::vector<Error> find_compile_errors(const TokenStream& output);

// An invariant that earlier checks rule out did not hold. The C ABI catches
// it and the bridge turns it into a panic with this message.
class InternalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void internal_error(const std::string& message);

// A value or one error.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

}  // namespace kestrow
