// What a variable-size field of a make_varule struct turns into: the VarULE
// type that stands for it in the companion, the type it is encoded from, and
// whether the companion can lend it back.
#pragma once

#include "base/optional.h"
#include "base/str.h"

#include "make_varule/classified.h"
#include "syntax/item.h"

namespace kestrow::make_varule {

// The owned shapes `str` and `[T]`.
struct OwnULETy {
    enum class Kind { Slice, Str };
    Kind kind = Kind::Str;
    const Type* elem = nullptr;  // Slice: the element type, borrowed from the item

    // `context` names the enclosing construct ("Cow", "Box", ...) in messages.
    static Classified<OwnULETy> make(const Type& ty, Str context);

    // `str` or `[ T ]`.
    TokenStream varule_ty() const;
};

struct UnsizedFieldKind {
    enum class Kind { Cow, VarKestCow, KestRow, VarKestRow, Custom, Growable, Boxed, Ref };
    Kind kind = Kind::Growable;
    // Cow, VarKestCow, Growable, Boxed, Ref.
    Optional<OwnULETy> own;
    // KestRow, VarKestRow: the element type. Custom: the field's path type.
    // Borrowed from the item.
    const Type* type = nullptr;
    // Custom: the user's VarULE type, from `#[kestrow::varule(Name)]`.
    Optional<TokenTree> custom;

    // Classifies a field's type; `varule_ident` is its `#[kestrow::varule]`
    // name, if any.
    static Classified<UnsizedFieldKind> make(const Type& ty, Optional<TokenTree> varule_ident);

    TokenStream varule_ty() const;
    TokenStream encodeable_ty() const;
    // `value` evaluates to the field; the result is a `&` of encodeable_ty().
    TokenStream encodeable_value(const TokenStream& value) const;
    // Whether KestFrom can borrow the field back out of the companion.
    bool has_kest_from() const;
};

}  // namespace kestrow::make_varule
