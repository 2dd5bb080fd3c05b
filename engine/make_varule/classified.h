// A value, or a message for the user that has not been placed at a span yet.
//
// The classifier answers with plain text; only make_varule_impl decides
// whether a failed classification is an error (and where) or just means "a
// fixed-size field".
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kestrow::make_varule {

template <class T>
class Classified {
public:
    Classified(T value) : v_(std::move(value)) {}
    static Classified failure(std::string message) { return Classified(Message{std::move(message)}); }

    bool ok() const { return v_.index() == 0; }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const std::string& message() const { return std::get<1>(v_).text; }

private:
    struct Message {
        std::string text;
    };
    explicit Classified(Message m) : v_(std::move(m)) {}
    std::variant<T, Message> v_;
};

}  // namespace kestrow::make_varule
