// A value, or a message for the user that has not been placed at a span yet.
//
// The classifier answers with plain text; only make_varule_impl decides
// whether a failed classification is an error (and where) or just means "a
// fixed-size field".
#pragma once

#include "base/move.h"
#include "base/optional.h"
#include "base/string.h"

namespace kestrow::make_varule {

template <class T>
class Classified {
public:
    Classified(T value) : value_(kestrow::move(value)) {}
    static Classified failure(String message) {
        Classified c;
        c.message_ = kestrow::move(message);
        return c;
    }

    bool ok() const { return value_.has_value(); }
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return *kestrow::move(value_); }
    const String& message() const { return message_; }

private:
    Classified() = default;
    Optional<T> value_;
    String message_;  // when there is no value
};

}  // namespace kestrow::make_varule
