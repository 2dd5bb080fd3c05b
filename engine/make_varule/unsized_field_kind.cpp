/*
 * Decides how a variable-size field is stored in the companion and writes the Rust tokens for that
 * choice. Classification enters at `UnsizedFieldKind::make`, which unwraps one `Option` and then
 * goes by the type's syntax: a type named by the user, a known path such as `Cow` or `Vec`, or a
 * reference. A type that fits none of these comes back as a failure carrying the message. The
 * token methods later work from the kind alone, so the stored type, the encoded type and the value
 * expression must agree for each kind. Types are held as pointers into the parsed item, which has
 * to outlive the result.
 */
#include "make_varule/unsized_field_kind.h"

#include "base/string.h"
#include "syntax/error.h"
#include "syntax/template.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

namespace {

using Kind = UnsizedFieldKind::Kind;

bool is_plain_str(const Type& ty) {
    const Path* path = ty.plain_path();
    return path && path->is_word("str");
}

// Shared by the wrappers whose content must itself be `str` or `[T]`. `context` ends up in the
// failure message, which is passed on unchanged.
Classified<UnsizedFieldKind> from_own(Kind kind, const Type& inner, Str context) {
    auto own = OwnULETy::make(inner, context);
    if (!own.ok()) return Classified<UnsizedFieldKind>::failure(own.message());
    return UnsizedFieldKind::with_own(kind, own.value());
}

// The key and value types of `KestMap<'a, K, V>`, if the segment has exactly
// those arguments.
bool map_arguments(const PathSegment& segment, const Type** key, const Type** value) {
    size_t lifetimes = 0;
    const Type* types[2] = {nullptr, nullptr};
    size_t count = 0;
    // `KestMap<'a, K, V>` ends with one lifetime and two types. A third type, as in `KestMap<'a,
    // K, V, KS>`, finds `count` at 2 and is refused at once, as is an argument that is neither a
    // lifetime nor a type.
    for (const GenericArgument& arg : segment.generic_args) {
        if (arg.kind == GenericArgument::Kind::Lifetime) {
            ++lifetimes;
        } else if (arg.kind == GenericArgument::Kind::Type && arg.type && count < 2) {
            types[count++] = arg.type.get();
        } else {
            return false;
        }
    }
    // Too few arguments or a second lifetime get through the loop and are caught here. The outputs
    // are written only on success.
    if (lifetimes != 1 || count != 2) return false;
    *key = types[0];
    *value = types[1];
    return true;
}

// `KestMap<'a, K, V>`, stored as a `KestMapULE<K, V>`.
Classified<UnsizedFieldKind> classify_map(const Type& ty, const PathSegment& segment) {
    const Type* key = nullptr;
    const Type* value = nullptr;
    if (segment.args != PathSegment::Args::AngleBracketed || !map_arguments(segment, &key, &value))
        return Classified<UnsizedFieldKind>::failure(
            "a `KestMap` field takes a lifetime and the key and value types, `KestMap<'a, K, "
            "V>`; for containers of other index formats, name its stored type "
            "(`kestrow::maps::KestMapULE<K, V, KS, VS>`) with `#[kestrow::varule(..)]`");
    // Keeps the whole map type rather than the key and value just found, because the field is
    // encoded as written; `map_varule_ty` takes the two out again when the stored type is needed.
    return UnsizedFieldKind::with_type(Kind::KestMap, ty);
}

// `kestrow::maps::KestMapULE < K , V >` for a classified `KestMap<'a, K, V>`.
TokenStream map_varule_ty(const Type& map) {
    static const Template stored{"::kestrow::maps::KestMapULE < $K , $V >"};
    const Type* key = nullptr;
    const Type* value = nullptr;
    // Reading segment 0 relies on `classify_path` having refused paths of any other length. The
    // same argument check passed in `classify_map`, so the error marks a broken invariant, not bad
    // user input.
    if (!map_arguments(map.path.segments[0], &key, &value))
        return internal_error("internal error: a map field without its key and value types");
    return stored.expand({{"K", key->tokens}, {"V", value->tokens}});
}

// Matches type names by their text, without resolving them. The checks run from the shape of the
// path to its arguments and last to the name, so the first one that fails decides which message
// the user sees.
Classified<UnsizedFieldKind> classify_path(const Type& ty) {
    static constexpr Str PATH_TYPE_IDENTITY_ERROR =
        "Can only automatically detect corresponding VarULE types for path types that are Cow, "
        "KestRow, VarKestRow, Box, String, or Vec";
    // The line break and the indentation are part of the message.
    static constexpr Str PATH_TYPE_GENERICS_ERROR =
        "Can only automatically detect corresponding VarULE types for path types with at most one "
        "lifetime and at most one generic parameter. VarKestRowFormat\n"
        "            types are not currently supported";
    using Result = Classified<UnsizedFieldKind>;
    auto fail = [](Str message) { return Result::failure(String(message)); };

    const auto& segments = ty.path.segments;
    // A qualified spelling such as `std::borrow::Cow<'a, str>` has three segments and is refused
    // here, though the bare `Cow<'a, str>` is accepted.
    if (segments.size() != 1) {
        return fail(
            "Can only automatically detect corresponding VarULE types for path types with a "
            "single path segment");
    }
    const PathSegment& segment = segments[0];
    const TokenTree& name = segment.ident;
    // Has to come before the general argument loop, which allows one type argument and would
    // refuse a map's two.
    if (name.is_ident("KestMap")) return classify_map(ty, segment);
    // `String` is the one name accepted without arguments; a bare `Vec` or `Cow` gets the identity
    // message.
    if (segment.args == PathSegment::Args::None) {
        if (name.is_ident("String"))
            return UnsizedFieldKind::with_own(Kind::Growable,
                                              OwnULETy{OwnULETy::Kind::Str, nullptr});
        return fail(PATH_TYPE_IDENTITY_ERROR);
    }
    if (segment.args == PathSegment::Args::Parenthesized) {
        return fail(
            "Can only automatically detect corresponding VarULE types for path types with none or "
            "angle bracketed generics");
    }

    bool has_lifetime = false;
    const Type* type_arg = nullptr;
    // Takes at most one lifetime and one type, in either order. For `Cow<'a, str>` it leaves
    // `has_lifetime` true and `type_arg` at `str`; a second of either, or a const argument, ends
    // in the generics message.
    for (const GenericArgument& arg : segment.generic_args) {
        if (arg.kind == GenericArgument::Kind::Lifetime && !has_lifetime) {
            has_lifetime = true;
        } else if (arg.kind == GenericArgument::Kind::Type && type_arg == nullptr && arg.type) {
            type_arg = arg.type.get();
        } else {
            return fail(PATH_TYPE_GENERICS_ERROR);
        }
    }
    if (type_arg == nullptr) return fail(PATH_TYPE_GENERICS_ERROR);

    // The lifetime is part of the match: `Cow<str>` without one and `Vec<'a, T>` with one both
    // fall through to the identity message.
    if (has_lifetime) {
        if (name.is_ident("KestRow")) return UnsizedFieldKind::with_type(Kind::KestRow, *type_arg);
        if (name.is_ident("VarKestRow"))
            return UnsizedFieldKind::with_type(Kind::VarKestRow, *type_arg);
        if (name.is_ident("Cow")) return from_own(Kind::Cow, *type_arg, "Cow");
        if (name.is_ident("VarKestCow")) return from_own(Kind::VarKestCow, *type_arg, "VarKestCow");
    } else {
        // `T` is the element here, so it is taken as it is, and `Vec<T>` is stored like `[T]`. For
        // `Box` the argument is the whole content and must pass `from_own`.
        if (name.is_ident("Vec"))
            return UnsizedFieldKind::with_own(Kind::Growable,
                                              OwnULETy{OwnULETy::Kind::Slice, type_arg});
        if (name.is_ident("Box")) return from_own(Kind::Boxed, *type_arg, "Box");
    }
    return fail(PATH_TYPE_IDENTITY_ERROR);
}

}  // namespace

// `str` is itself a path type, so it has to be tested before the path case turns the rest away.
// `Cow<'a, String>` therefore fails with the non-str message, and a tuple inside a `Cow` with the
// non-slice one.
Classified<OwnULETy> OwnULETy::make(const Type& ty, Str context) {
    if (is_plain_str(ty)) return OwnULETy{Kind::Str, nullptr};
    if (ty.kind == Type::Kind::Path) {
        return Classified<OwnULETy>::failure(
            "Cannot automatically detect corresponding VarULE type for non-str path type inside a " +
            String(context));
    }
    if (ty.kind == Type::Kind::Slice && ty.inner()) return OwnULETy{Kind::Slice, ty.inner()};
    return Classified<OwnULETy>::failure(
        "Cannot automatically detect corresponding VarULE type for non-slice/path type inside a " +
        String(context));
}

TokenStream OwnULETy::varule_ty() const {
    if (kind == Kind::Str) {
        static const Template str{"str"};
        return str.expand();
    }
    // `elem` is set wherever a `Slice` is built, in `make` and for `Vec`, so it is read without a
    // check.
    static const Template slice{"[ $T ]"};
    return slice.expand({{"T", elem->tokens}});
}

UnsizedFieldKind UnsizedFieldKind::with_own(Kind kind, OwnULETy own) {
    UnsizedFieldKind k;
    k.kind = kind;
    k.own_ = own;
    return k;
}

// Stores the address of `type`, not a copy, so it must refer into the item and not to a temporary.
UnsizedFieldKind UnsizedFieldKind::with_type(Kind kind, const Type& type) {
    UnsizedFieldKind k;
    k.kind = kind;
    k.type_ = &type;
    return k;
}

UnsizedFieldKind UnsizedFieldKind::custom_type(const Type& type, TokenTree varule) {
    UnsizedFieldKind k = with_type(Kind::Custom, type);
    k.custom_ = kestrow::move(varule);
    return k;
}

Classified<UnsizedFieldKind> UnsizedFieldKind::make(const Type& ty,
                                                    Optional<TokenTree> varule_ident) {
    // A payload that is not of a kind leaves the `Option` a fixed-size field.
    if (const Type* payload = utils::option_payload(ty)) {
        // The attribute's name goes with the payload: in an `Option` of a user type it names what
        // that type is stored as. `Option<Cow<'a, str>>` comes back as kind `Cow` and gets its
        // payload set below, which is all that makes it optional. For `Option<Option<String>>` the
        // inner call already returns an optional kind, so the outer one refuses it.
        auto kind = make(*payload, kestrow::move(varule_ident));
        if (!kind.ok() || !kind.value().optional()) {
            if (kind.ok()) kind.value().payload_ = payload;
            return kind;
        }
        return Classified<UnsizedFieldKind>::failure(
            "An `Option` of an `Option` has no variable-size form: store the inner one as a "
            "field of a nested `#[kestrow::make_varule(..)]` struct");
    }
    if (ty.kind == Type::Kind::Path) {
        // A name given by the user wins over detection, so even a `Cow` or a multi-segment path
        // becomes `Custom` and its arguments are not looked at.
        if (varule_ident) {
            return custom_type(ty, kestrow::move(*varule_ident));
        }
        return classify_path(ty);
    }
    // `#[kestrow::varule]` has no say over references: they are always the
    // referenced str or slice.
    if (ty.kind == Type::Kind::Reference && ty.inner())
        return from_own(Kind::Ref, *ty.inner(), "reference");
    return Classified<UnsizedFieldKind>::failure(
        "Can only automatically detect corresponding VarULE types for path and reference types");
}

// The type that occupies the companion's field. `Cow<'a, str>` gives `str`, and `Option<Cow<'a,
// str>>` gives `OptionVarULE < str >`.
TokenStream UnsizedFieldKind::varule_ty() const {
    static const Template option{"::kestrow::ule::OptionVarULE < $T >"};
    if (optional()) return option.expand({{"T", payload_varule_ty()}});
    return payload_varule_ty();
}

// Kinds that carry a type or a user name are answered first; the remaining five hold an owned
// shape and share the `own()` line. The error is reached when a kind lacks the data it needs, for
// instance if `kind` was set without one of the factories.
TokenStream UnsizedFieldKind::payload_varule_ty() const {
    static const Template kest_slice{"::kestrow::KestSlice < $T >"};
    static const Template var_kest_slice{"::kestrow::VarKestSlice < $T >"};
    if (kind == Kind::Custom && custom()) return TokenStream{*custom()};
    if (kind == Kind::KestRow && type()) return kest_slice.expand({{"T", type()->tokens}});
    if (kind == Kind::VarKestRow && type()) return var_kest_slice.expand({{"T", type()->tokens}});
    if (kind == Kind::KestMap && type()) return map_varule_ty(*type());
    if (own()) return own()->varule_ty();
    return internal_error("internal error: a classified field without what its kind carries");
}

// `KestRow<'a, T>` is encoded from `KestSlice < T >`, the same type it is stored as, while a user
// type is encoded from itself. For an `Option`, `type()` is already the payload's type, so the
// result is an `Option` of a reference to that.
TokenStream UnsizedFieldKind::encodeable_ty() const {
    static const Template option{"::core::option::Option < & $T >"};
    TokenStream payload = is_encoded_as_written() && type() ? type()->tokens : payload_varule_ty();
    if (optional()) return option.expand({{"T", payload}});
    return payload;
}

TokenStream UnsizedFieldKind::encodeable_value(const TokenStream& value) const {
    // A user type and a map are encoded from themselves; every other kind
    // derefs to its VarULE type. An `Option` is read once into an `Option` of
    // that reference.
    static const Template by_ref{"& $v"};
    static const Template by_deref{"& * $v"};
    static const Template option_by_ref{"& ::core::option::Option::as_ref ( & $v )"};
    static const Template option_by_deref{"& ::core::option::Option::as_deref ( & $v )"};
    const bool as_written = is_encoded_as_written();
    // For `self . a` of type `Cow<'a, str>` this yields `& * self . a`, a `&str`. As an `Option`
    // it yields `& ::core::option::Option::as_deref ( & self . a )`, a reference to a new
    // `Option<&str>`. The choice has to follow the same two conditions as `encodeable_ty`, or the
    // types do not match.
    if (optional()) return (as_written ? option_by_ref : option_by_deref).expand({{"v", value}});
    return (as_written ? by_ref : by_deref).expand({{"v", value}});
}

// `String`, `Vec` and `Box` own their contents, so a struct with such a field cannot be rebuilt by
// borrowing from the companion.
bool UnsizedFieldKind::has_kest_from() const {
    return kind != Kind::Growable && kind != Kind::Boxed;
}

}  // namespace kestrow::make_varule
