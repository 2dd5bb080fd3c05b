// The few language utilities the engine's containers need: moving,
// forwarding, constructing in place, and a handful of type queries.
#pragma once

#include <stddef.h>

namespace kestrow {

struct PlaceTag {};
inline constexpr PlaceTag kPlace{};

}  // namespace kestrow

// `new (pointer, kestrow::kPlace) T(...)`: constructs a T in storage the
// caller owns.
inline void* operator new(size_t, void* where, kestrow::PlaceTag) noexcept { return where; }
inline void operator delete(void*, void*, kestrow::PlaceTag) noexcept {}

namespace kestrow {

template <class T>
struct RemoveReference {
    using Type = T;
};
template <class T>
struct RemoveReference<T&> {
    using Type = T;
};
template <class T>
struct RemoveReference<T&&> {
    using Type = T;
};

template <class T>
struct RemoveConst {
    using Type = T;
};
template <class T>
struct RemoveConst<const T> {
    using Type = T;
};

// The type of a value of type T, without reference and const.
template <class T>
using Plain = typename RemoveConst<typename RemoveReference<T>::Type>::Type;

// Types whose objects can be relocated by a copy of their bytes: a move to
// new storage followed by the destruction of the source, which for these
// types leaves nothing behind to release and no pointer into the object to
// mend. Trivially copyable types are; a class whose members all are opts in
// by declaring `using RelocatesBytewise = void;` (trivial relocation, as
// C++26 names it). Only relocation goes by bytes: copies always run the
// element's copy constructor.
template <class T>
concept Relocatable = __is_trivially_copyable(T) || requires {
    typename T::RelocatesBytewise;
};

template <class A, class B>
inline constexpr bool kSame = false;
template <class A>
inline constexpr bool kSame<A, A> = true;

template <class T>
constexpr typename RemoveReference<T>::Type&& move(T&& value) noexcept {
    return static_cast<typename RemoveReference<T>::Type&&>(value);
}

template <class T>
constexpr T&& forward(typename RemoveReference<T>::Type& value) noexcept {
    return static_cast<T&&>(value);
}
template <class T>
constexpr T&& forward(typename RemoveReference<T>::Type&& value) noexcept {
    return static_cast<T&&>(value);
}

template <class T>
constexpr void swap(T& a, T& b) noexcept {
    T t = kestrow::move(a);
    a = kestrow::move(b);
    b = kestrow::move(t);
}

template <class T>
constexpr const T& min(const T& a, const T& b) {
    return b < a ? b : a;
}
template <class T>
constexpr const T& max(const T& a, const T& b) {
    return a < b ? b : a;
}

// Memory exhaustion is not a failure the engine reports: like the compiler
// that loads it, it stops.
[[noreturn]] void out_of_memory();

}  // namespace kestrow
