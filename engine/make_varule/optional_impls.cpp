// Equality and hashing look at the encoded bytes; ordering, debug output and
// human-readable serde go through the user struct, borrowed back with the
// KestFrom impl.
#include "make_varule/optional_impls.h"

#include "base/string.h"
#include "syntax/template.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

namespace {

// The names every impl here is written with.
struct Bindings {
    // Points into the caller's array and copies nothing, so the array has to live until the
    // emitter returns. The constructor is not explicit and takes the length from the array's type,
    // which is why `names`, `with_s` and `with_d` can be passed directly below.
    const Template::Binding* data;
    size_t size;
    template <size_t N>
    Bindings(const Template::Binding (&bindings)[N]) : data(bindings), size(N) {}
};

// `partial_cmp` is written as `Some(cmp)`, so the two traits cannot disagree and no pair of values
// is unordered. Rust requires `Eq` of an `Ord` type and `PartialEq` of a `PartialOrd` one, and
// these impls rely on `eq` to emit both.
void ord(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl ::core::cmp::PartialOrd for $ule_name $bounds {
            fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
                ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
            }
        }
        impl ::core::cmp::Ord for $ule_name $bounds {
            fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
                ::kestrow::__kestrow_internal_reexport::cmp_varule::<$name, Self>(self, other)
            }
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// Two values are equal exactly when their encodings are the same bytes, without decoding a field.
// `hash` feeds the same bytes to the hasher, which is what keeps equal values hashing equally; a
// change to what is compared here has to be made there too.
void eq(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl ::core::cmp::PartialEq for $ule_name $bounds {
            fn eq(&self, other: &Self) -> ::core::primitive::bool {
                <Self as ::kestrow::ule::VarULE>::as_bytes(self) == <Self as ::kestrow::ule::VarULE>::as_bytes(other)
            }
        }
        impl ::core::cmp::Eq for $ule_name $bounds {}
    )"};
    t.expand_into(out, b.data, b.size);
}

// The companion is unsized, so the map holds it in the variable-length containers, looks it up as
// a plain `$ule_name` behind a reference, and owns it in a `Box`.
void kest_map_kv(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl<'a> ::kestrow::maps::KestMapKV<'a> for $ule_name $bounds {
            type Container = ::kestrow::VarKestRow<'a, $ule_name>;
            type Slice = ::kestrow::VarKestSlice<$ule_name>;
            type GetType = $ule_name;
            type OwnedType = ::kestrow::__kestrow_internal_reexport::boxed::Box<$ule_name>;
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// The format decides the shape: a readable one gets the user struct's own `Serialize`, any other
// gets the raw encoding as one byte string. `deserialize` branches on the same question, so the
// two have to change together or written data no longer reads back.
void serialize(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl ::kestrow::__kestrow_internal_reexport::serde::Serialize for $ule_name $bounds {
            fn serialize<$S>(&self, serializer: $S) -> ::core::result::Result<$S::Ok, $S::Error>
            where
                $S: ::kestrow::__kestrow_internal_reexport::serde::Serializer
            {
                if serializer.is_human_readable() {
                    let this = <$name as ::kestrow::__kestrow_internal_reexport::KestFrom<'_, $ule_name>>::kest_from(self);
                    <$name as ::kestrow::__kestrow_internal_reexport::serde::Serialize>::serialize(&this, serializer)
                } else {
                    serializer.serialize_bytes(<Self as ::kestrow::ule::VarULE>::as_bytes(self))
                }
            }
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// Emits one impl for the box and one for a plain reference. The reference can only lend bytes that
// already lie in the input, hence `'de: 'a`, and it answers a readable format with `$msg`. The box
// accepts both: from text it builds the user struct and encodes it, while from binary it goes
// through the reference impl. A binary format therefore has to be able to lend its bytes for
// either one to succeed.
void deserialize(TokenStream& out, Bindings b) {
    // The box copies the borrowed form in binary formats, so both validate
    // through parse_bytes. A value read from text may be too large for the
    // index format: that is a deserialisation error, not a panic.
    static const Template t{R"(
        impl<'de> ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>
            for ::kestrow::__kestrow_internal_reexport::boxed::Box<$ule_name> $bounds
        {
            fn deserialize<$D>(deserializer: $D) -> ::core::result::Result<Self, $D::Error>
            where
                $D: ::kestrow::__kestrow_internal_reexport::serde::Deserializer<'de>
            {
                if deserializer.is_human_readable() {
                    let this = <$name as ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>>::deserialize(deserializer)?;
                    ::kestrow::ule::try_encode_varule_to_box(&this)
                        .map_err(<$D::Error as ::kestrow::__kestrow_internal_reexport::serde::de::Error>::custom)
                } else {
                    let deserialized = <&$ule_name as ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>>::deserialize(deserializer)?;
                    ::core::result::Result::Ok(<$ule_name as ::kestrow::ule::VarULE>::to_boxed(deserialized))
                }
            }
        }
        impl<'a, 'de: 'a> ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for &'a $ule_name $bounds {
            fn deserialize<$D>(deserializer: $D) -> ::core::result::Result<Self, $D::Error>
            where
                $D: ::kestrow::__kestrow_internal_reexport::serde::Deserializer<'de>
            {
                if !deserializer.is_human_readable() {
                    let bytes = <&[::core::primitive::u8] as ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>>::deserialize(deserializer)?;
                    <$ule_name as ::kestrow::ule::VarULE>::parse_bytes(bytes)
                        .map_err(<$D::Error as ::kestrow::__kestrow_internal_reexport::serde::de::Error>::custom)
                } else {
                    ::core::result::Result::Err(<$D::Error as ::kestrow::__kestrow_internal_reexport::serde::de::Error>::custom($msg))
                }
            }
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// Output is whatever the user struct's `Debug` prints, under that struct's name rather than the
// companion's. The generated code compiles only if the user type has both `Debug` and the
// `KestFrom` impl.
void debug(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl ::core::fmt::Debug for $ule_name $bounds {
            fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
                let this = <$name as ::kestrow::__kestrow_internal_reexport::KestFrom<'_, $ule_name>>::kest_from(self);
                <$name as ::core::fmt::Debug>::fmt(&this, f)
            }
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// An unsized type cannot be its own `Owned`, so the box stands in; `Box<Self>` already has the
// `Borrow<Self>` that `ToOwned` demands. The copy is made by encoding the value as itself.
void to_owned(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for $ule_name $bounds {
            type Owned = ::kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
            fn to_owned(&self) -> Self::Owned {
                ::kestrow::ule::encode_varule_to_box(self)
            }
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// Writes the whole encoding in one call, with no length prefix of its own. The parameter can have
// the fixed name `__H` because the method mentions just `Self`; the serde methods spell out the
// user's types and so take theirs from `type_param`.
void hash(TokenStream& out, Bindings b) {
    static const Template t{R"(
        #[allow(clippy::derived_hash_with_manual_eq)]
        impl ::core::hash::Hash for $ule_name $bounds {
            fn hash<__H>(&self, state: &mut __H)
            where
                __H: ::core::hash::Hasher
            {
                ::core::hash::Hasher::write(state, <Self as ::kestrow::ule::VarULE>::as_bytes(self));
            }
        }
    )"};
    t.expand_into(out, b.data, b.size);
}

// The type parameter of a generic method whose body names the user's types
// `name` and `ule_name`: `base`, unless one of them is called so, then the
// first of `base_1`, `base_2`, ... that neither is, so that the user's types
// keep meaning the user's types inside the method.
TokenTree type_param(Str base, const TokenStream& name, const TokenTree& ule_name) {
    // Wrapped in a stream so that both names can be searched with the same `names` call.
    const TokenStream ule{ule_name};
    TokenTree param = TokenTree::ident(base);
    // Each round starts again from `base`, not from the last try. With a user struct called `__S`,
    // the first test hits, `param` becomes `__S_1`, and the loop ends there unless the companion
    // has that name, in which case `__S_2` follows.
    for (size_t n = 1; names(name, param.text.view()) || names(ule, param.text.view()); ++n) {
        param = utils::suffixed_ident(base, n, kCallSite);
    }
    return param;
}

}  // namespace

// Picks the impls by flags of two opposite senses: the `skip_` ones remove an impl that is
// otherwise emitted, the `derive_` ones add an impl that is otherwise left out. Each emitter
// appends to `out`, so the order of the calls is the order of the output.
TokenStream make_optional_impls(const TokenStream& name, const TokenTree& ule_name,
                                const utils::KestRowAttrs& attrs, const TokenStream& bounds) {
    // For a companion `FooULE` the text reads "&FooULE can only deserialize in zero-copy ways".
    auto msg = string_literal("&" + ule_name.text + " can only deserialize in zero-copy ways");
    // The set for templates that use no more than these three placeholders; `$S`, `$D` and `$msg`
    // are bound just in the two larger sets below.
    const Template::Binding names[] = {{"name", name}, {"ule_name", ule_name}, {"bounds", bounds}};
    const TokenTree s = type_param("__S", name, ule_name);
    const TokenTree d = type_param("__D", name, ule_name);
    const Template::Binding with_s[] = {
        {"name", name}, {"ule_name", ule_name}, {"bounds", bounds}, {"S", s}};
    const Template::Binding with_d[] = {
        {"name", name}, {"ule_name", ule_name}, {"bounds", bounds}, {"msg", msg}, {"D", d}};
    TokenStream out;
    if (!attrs.skip_ord) ord(out, names);
    // Has no flag, because the ordering impls do not compile without it and the hash is defined to
    // match it.
    eq(out, names);
    if (!attrs.skip_kest_map_kv) kest_map_kv(out, names);
    if (attrs.derive_serialize) serialize(out, with_s);
    if (attrs.derive_deserialize) deserialize(out, with_d);
    if (attrs.derive_debug) debug(out, names);
    if (!attrs.skip_to_owned) to_owned(out, names);
    if (attrs.derive_hash) hash(out, names);
    return out;
}

}  // namespace kestrow::make_varule
