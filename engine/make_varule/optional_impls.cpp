// Equality and hashing look at the encoded bytes; ordering, debug output and
// human-readable serde go through the user struct, borrowed back with the
// KestFrom impl.
#include "make_varule/optional_impls.h"

#include <string>

#include "syntax/template.h"

namespace kestrow::make_varule {

namespace {

using Bindings = Template::Bindings;

void ord(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl core::cmp::PartialOrd for $ule_name {
            fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
                Some(self.cmp(other))
            }
        }
        impl core::cmp::Ord for $ule_name {
            fn cmp(&self, other: &Self) -> core::cmp::Ordering {
                let this = <$name as kestrow::__kestrow_internal_reexport::KestFrom<$ule_name>>::kest_from(self);
                let other = <$name as kestrow::__kestrow_internal_reexport::KestFrom<$ule_name>>::kest_from(other);
                <$name as core::cmp::Ord>::cmp(&this, &other)
            }
        }
    )"};
    t.expand_into(out, b);
}

void eq(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl core::cmp::PartialEq for $ule_name {
            fn eq(&self, other: &Self) -> bool {
                <Self as kestrow::ule::VarULE>::as_bytes(&self) == <Self as kestrow::ule::VarULE>::as_bytes(&other)
            }
        }
        impl core::cmp::Eq for $ule_name {}
    )"};
    t.expand_into(out, b);
}

void kest_map_kv(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl<'a> kestrow::maps::KestMapKV<'a> for $ule_name {
            type Container = kestrow::VarKestRow<'a, $ule_name>;
            type Slice = kestrow::VarKestSlice<$ule_name>;
            type GetType = $ule_name;
            type OwnedType = kestrow::__kestrow_internal_reexport::boxed::Box<$ule_name>;
        }
    )"};
    t.expand_into(out, b);
}

void serialize(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl kestrow::__kestrow_internal_reexport::serde::Serialize for $ule_name {
            fn serialize<S>(&self, serializer: S) -> Result<S::Ok, S::Error>
            where
                S: kestrow::__kestrow_internal_reexport::serde::Serializer
            {
                if serializer.is_human_readable() {
                    let this = <$name as kestrow::__kestrow_internal_reexport::KestFrom<$ule_name>>::kest_from(self);
                    <$name as kestrow::__kestrow_internal_reexport::serde::Serialize>::serialize(&this, serializer)
                } else {
                    serializer.serialize_bytes(kestrow::ule::VarULE::as_bytes(self))
                }
            }
        }
    )"};
    t.expand_into(out, b);
}

void deserialize(TokenStream& out, Bindings b) {
    // The box copies the borrowed form in binary formats, so both validate
    // through parse_bytes.
    static const Template t{R"(
        impl<'de> kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>
            for kestrow::__kestrow_internal_reexport::boxed::Box<$ule_name>
        {
            fn deserialize<D>(deserializer: D) -> Result<Self, D::Error>
            where
                D: kestrow::__kestrow_internal_reexport::serde::Deserializer<'de>
            {
                if deserializer.is_human_readable() {
                    let this = <$name as kestrow::__kestrow_internal_reexport::serde::Deserialize>::deserialize(deserializer)?;
                    Ok(kestrow::ule::encode_varule_to_box(&this))
                } else {
                    let deserialized = <&$ule_name>::deserialize(deserializer)?;
                    Ok(kestrow::ule::VarULE::to_boxed(deserialized))
                }
            }
        }
        impl<'a, 'de: 'a> kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for &'a $ule_name {
            fn deserialize<D>(deserializer: D) -> Result<Self, D::Error>
            where
                D: kestrow::__kestrow_internal_reexport::serde::Deserializer<'de>
            {
                if !deserializer.is_human_readable() {
                    let bytes = <&[u8]>::deserialize(deserializer)?;
                    <$ule_name as kestrow::ule::VarULE>::parse_bytes(bytes)
                        .map_err(kestrow::__kestrow_internal_reexport::serde::de::Error::custom)
                } else {
                    Err(kestrow::__kestrow_internal_reexport::serde::de::Error::custom($msg))
                }
            }
        }
    )"};
    t.expand_into(out, b);
}

void debug(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl core::fmt::Debug for $ule_name {
            fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
                let this = <$name as kestrow::__kestrow_internal_reexport::KestFrom<$ule_name>>::kest_from(self);
                <$name as core::fmt::Debug>::fmt(&this, f)
            }
        }
    )"};
    t.expand_into(out, b);
}

void to_owned(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for $ule_name {
            type Owned = kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
            fn to_owned(&self) -> Self::Owned {
                kestrow::ule::encode_varule_to_box(self)
            }
        }
    )"};
    t.expand_into(out, b);
}

void hash(TokenStream& out, Bindings b) {
    static const Template t{R"(
        impl core::hash::Hash for $ule_name {
            fn hash<H>(&self, state: &mut H)
            where
                H: core::hash::Hasher
            {
                state.write(<$ule_name as kestrow::ule::VarULE>::as_bytes(&self));
            }
        }
    )"};
    t.expand_into(out, b);
}

}  // namespace

TokenStream make_optional_impls(const TokenTree& name, const TokenTree& ule_name,
                                const utils::KestRowAttrs& attrs) {
    auto msg = string_literal("&" + ule_name.text + " can only deserialize in zero-copy ways");
    Bindings names = {{"name", name}, {"ule_name", ule_name}};
    TokenStream out;
    if (!attrs.skip_ord) ord(out, names);
    eq(out, names);
    if (!attrs.skip_kest_map_kv) kest_map_kv(out, names);
    if (attrs.derive_serialize) serialize(out, names);
    if (attrs.derive_deserialize) deserialize(out, {{"name", name}, {"ule_name", ule_name}, {"msg", msg}});
    if (attrs.derive_debug) debug(out, names);
    if (!attrs.skip_to_owned) to_owned(out, names);
    if (attrs.derive_hash) hash(out, names);
    return out;
}

}  // namespace kestrow::make_varule
