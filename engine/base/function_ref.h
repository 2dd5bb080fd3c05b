// A non-owning reference to something callable, for callbacks that do not
// outlive the call they are passed to.
#pragma once

#include "base/move.h"

namespace kestrow {

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    // A function.
    FunctionRef(R (*f)(A...)) : function_(f) {}
    // A callable object (a lambda, say), which must outlive the reference.
    template <class F>
    requires(!kSame<Plain<F>, FunctionRef> && requires(F && f) { static_cast<const void*>(&f); })
        FunctionRef(F&& f)
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* object, A... args) -> R {
              return (*static_cast<typename RemoveReference<F>::Type*>(object))(
                  kestrow::forward<A>(args)...);
          }) {}

    R operator()(A... args) const {
        if (function_) return function_(kestrow::forward<A>(args)...);
        return call_(object_, kestrow::forward<A>(args)...);
    }

private:
    R (*function_)(A...) = nullptr;
    void* object_ = nullptr;
    R (*call_)(void*, A...) = nullptr;
};

}  // namespace kestrow
