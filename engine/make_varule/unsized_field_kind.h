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

// A classified field: one of the kinds, with what that kind carries. The
// accessors check the kind and answer null for any other. An `Option` of a
// field of a kind is that kind, optional: stored as `OptionVarULE` of what the
// kind stores, encoded from an `Option` of a reference to what it encodes.
class UnsizedFieldKind {
public:
    enum class Kind { Cow, VarKestCow, KestRow, VarKestRow, Custom, Growable, Boxed, Ref, KestMap };
    Kind kind = Kind::Growable;

    // Classifies a field's type; `varule_ident` is its `#[kestrow::varule]`
    // name, if any.
    static Classified<UnsizedFieldKind> make(const Type& ty, Optional<TokenTree> varule_ident);
    static UnsizedFieldKind with_own(Kind kind, OwnULETy own);
    static UnsizedFieldKind with_type(Kind kind, const Type& type);
    static UnsizedFieldKind custom_type(const Type& type, TokenTree varule);

    // `Option<T>`: the kind of `T`, whose type `payload` is, borrowed from the item.
    bool optional() const { return payload_ != nullptr; }
    const Type* payload() const { return payload_; }

    // Cow, VarKestCow, Growable, Boxed, Ref: the owned shape.
    const OwnULETy* own() const { return has_own() ? &*own_ : nullptr; }
    // KestRow, VarKestRow: the element type; Custom, KestMap: the field's path
    // type. Borrowed from the item.
    const Type* type() const { return has_type() ? type_ : nullptr; }
    // Custom: the user's VarULE type, from `#[kestrow::varule(Name)]`.
    const TokenTree* custom() const { return kind == Kind::Custom ? &*custom_ : nullptr; }

    TokenStream varule_ty() const;
    // Optional: what the payload is stored as; otherwise varule_ty().
    TokenStream payload_varule_ty() const;
    TokenStream encodeable_ty() const;
    // `value` evaluates to the field; the result is a `&` of encodeable_ty().
    TokenStream encodeable_value(const TokenStream& value) const;
    // Whether KestFrom can borrow the field back out of the companion.
    bool has_kest_from() const;

private:
    // Custom, KestMap: encoded from the field as written, not from what it
    // derefs to.
    bool is_encoded_as_written() const { return kind == Kind::Custom || kind == Kind::KestMap; }
    bool has_type() const {
        return kind == Kind::KestRow || kind == Kind::VarKestRow || kind == Kind::Custom ||
               kind == Kind::KestMap;
    }
    bool has_own() const { return own_.has_value() && !has_type(); }

    Optional<OwnULETy> own_;
    const Type* type_ = nullptr;
    Optional<TokenTree> custom_;
    const Type* payload_ = nullptr;
};

}  // namespace kestrow::make_varule
