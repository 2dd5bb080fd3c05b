// A value or an error, for steps that can fail.
#pragma once

#include "base/move.h"

namespace kestrow {

// ok_ tells which union member is alive, and one of the two always is. T and E must be different
// types, or the constructors for a value and an error would clash. Both convert implicitly, so a
// function can return either directly.
template <class T, class E>
class [[nodiscard]] BasicResult {
public:
    BasicResult(const T& value) : ok_(true) { new (&value_, kPlace) T(value); }
    BasicResult(T&& value) : ok_(true) { new (&value_, kPlace) T(kestrow::move(value)); }
    BasicResult(const E& error) : ok_(false) { new (&error_, kPlace) E(error); }
    BasicResult(E&& error) : ok_(false) { new (&error_, kPlace) E(kestrow::move(error)); }
    // From anything a T is built from.
    template <class U>
    requires(!kSame<Plain<U>, T> && !kSame<Plain<U>, E> && !kSame<Plain<U>, BasicResult> &&
             requires(U && u) { T(kestrow::forward<U>(u)); }) BasicResult(U&& value)
        : ok_(true) {
        new (&value_, kPlace) T(kestrow::forward<U>(value));
    }
    BasicResult(const BasicResult& other) : ok_(other.ok_) {
        if (ok_) {
            new (&value_, kPlace) T(other.value_);
        } else {
            new (&error_, kPlace) E(other.error_);
        }
    }
    // The source keeps its ok_ and a moved-from member, which its own destructor still has to
    // destroy.
    BasicResult(BasicResult&& other) noexcept : ok_(other.ok_) {
        if (ok_) {
            new (&value_, kPlace) T(kestrow::move(other.value_));
        } else {
            new (&error_, kPlace) E(kestrow::move(other.error_));
        }
    }
    BasicResult& operator=(const BasicResult& other) {
        if (this != &other) {
            // Copying first means the old contents are still intact while `other` is read.
            BasicResult copy(other);
            *this = kestrow::move(copy);
        }
        return *this;
    }
    BasicResult& operator=(BasicResult&& other) noexcept {
        if (this != &other) {
            destroy();
            // The two sides may hold different members, say a value here and an error there, so
            // the object is rebuilt by the move constructor, which also sets ok_, rather than
            // assigned member to member.
            new (this, kPlace) BasicResult(kestrow::move(other));
        }
        return *this;
    }
    ~BasicResult() { destroy(); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }

    // Unchecked: reading the value requires ok(), and reading error() requires !ok().
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T&& value() && { return kestrow::move(value_); }
    T& operator*() & { return value_; }
    const T& operator*() const& { return value_; }
    T&& operator*() && { return kestrow::move(value_); }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

    const E& error() const& { return error_; }
    E&& error() && { return kestrow::move(error_); }

private:
    // Leaves ok_ as it was, so the object must be rebuilt or reach its end of life straight
    // afterwards; a second call would destroy the same member twice.
    void destroy() {
        if (ok_) {
            value_.~T();
        } else {
            error_.~E();
        }
    }

    union {
        T value_;
        E error_;
    };
    bool ok_;
};

}  // namespace kestrow
