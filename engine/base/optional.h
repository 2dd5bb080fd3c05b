// A value that may be absent, with the Optional operations the engine
// uses.
#pragma once

#include "base/move.h"

namespace kestrow {

// The explicit constructor keeps `{}` from converting to nullopt_t, so `optional = {}` isn't
// ambiguous.
struct nullopt_t {
    explicit constexpr nullopt_t(int) {}
};
inline constexpr nullopt_t nullopt{0};

// The value lives inside the object, in a union beside a flag. has_ is true exactly while value_
// is constructed; construct() and reset() are the two places that change it.
template <class T>
class Optional {
public:
    Optional() noexcept {}
    Optional(nullopt_t) noexcept {}
    Optional(const T& value) { construct(value); }
    Optional(T&& value) { construct(kestrow::move(value)); }
    // From anything a T is built from (a `const char*` for an Optional<String>).
    template <class U>
    requires(!kSame<Plain<U>, T> && !kSame<Plain<U>, Optional> && !kSame<Plain<U>, nullopt_t> &&
             requires(U && u) { T(kestrow::forward<U>(u)); }) Optional(U&& value) {
        construct(kestrow::forward<U>(value));
    }
    Optional(const Optional& other) {
        if (other.has_) construct(other.value_);
    }
    // The source keeps has_ set and holds a moved-from value; it doesn't become empty.
    Optional(Optional&& other) noexcept {
        if (other.has_) construct(kestrow::move(other.value_));
    }
    // The old value is destroyed and a new one constructed, so T needs no assignment operator.
    Optional& operator=(const Optional& other) {
        if (this != &other) {
            reset();
            if (other.has_) construct(other.value_);
        }
        return *this;
    }
    Optional& operator=(Optional&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.has_) construct(kestrow::move(other.value_));
        }
        return *this;
    }
    Optional& operator=(nullopt_t) noexcept {
        reset();
        return *this;
    }
    ~Optional() { reset(); }

    bool has_value() const { return has_; }
    explicit operator bool() const { return has_; }

    // None of the accessors checks has_: the caller must know that a value is there.
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T&& value() && { return kestrow::move(value_); }
    T& operator*() & { return value_; }
    const T& operator*() const& { return value_; }
    T&& operator*() && { return kestrow::move(value_); }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

    // The fallback becomes a T just when there is no value, though the caller has evaluated the
    // argument either way.
    template <class U>
    T value_or(U&& fallback) const& {
        return has_ ? value_ : T(kestrow::forward<U>(fallback));
    }

    // The old value is destroyed before the new one is built, so `args` must not refer into it.
    template <class... A>
    T& emplace(A&&... args) {
        reset();
        construct(kestrow::forward<A>(args)...);
        return value_;
    }
    void reset() {
        if (has_) {
            value_.~T();
            has_ = false;
        }
    }

    friend bool operator==(const Optional& a, const Optional& b) {
        if (a.has_ != b.has_) return false;
        return !a.has_ || a.value_ == b.value_;
    }
    friend bool operator==(const Optional& a, nullopt_t) { return !a.has_; }

private:
    // Expects no live value, since it would overwrite one without destroying it. The flag is set
    // after T's constructor has finished.
    template <class... A>
    void construct(A&&... args) {
        new (&value_, kPlace) T(kestrow::forward<A>(args)...);
        has_ = true;
    }

    // A union member is neither constructed nor destroyed automatically, so an empty Optional
    // never runs a T constructor.
    union {
        char none_ = 0;  // the member in use while there is no value
        T value_;
    };
    bool has_ = false;
};

}  // namespace kestrow
