// #[make_varule(FooULE)]
// | #[kestrow::derive(Hash, Debug, Serialize, Deserialize)] struct Foo<'a> { a: &'a str }

struct Foo<'a> { a: &'a str }
#[repr(transparent)]
///[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See [`Foo`] for documentation.
#[allow(missing_docs)]
struct FooULE { a: str }
unsafe impl<'a> ::kestrow::ule::EncodeAsVarULE<FooULE> for Foo<'a> {
    fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
        ::kestrow::__kestrow_internal_reexport::slices_unused()
    }
    fn encode_var_ule_len(&self) -> ::core::primitive::usize {
        let value_0: &str = &*self.a;
        ::kestrow::__kestrow_internal_reexport::var_record_len::<FooULE, _>(&(value_0,))
    }
    fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
        let value_0: &str = &*self.a;
        ::kestrow::__kestrow_internal_reexport::write_var_record::<FooULE, _>(dst, (), &(value_0,))
    }
}
unsafe impl<'a> ::kestrow::ule::EncodeAsVarULE<FooULE> for &'_ Foo<'a> {
    fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
        ::kestrow::__kestrow_internal_reexport::slices_unused()
    }
    fn encode_var_ule_len(&self) -> ::core::primitive::usize {
        <Foo<'a> as ::kestrow::ule::EncodeAsVarULE<FooULE> >::encode_var_ule_len(*self)
    }
    fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
        <Foo<'a> as ::kestrow::ule::EncodeAsVarULE<FooULE> >::encode_var_ule_write(*self, dst)
    }
}
impl<'a> ::kestrow::__kestrow_internal_reexport::KestFrom<'a, FooULE> for Foo<'a> {
    fn kest_from(other: &'a FooULE) -> Self {
        Self {
            a: <&'a str as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, str>>::kest_from(&other.a)
        }
    }
}
impl<'a> ::core::convert::From<&'a FooULE> for Foo<'a> {
    fn from(other: &'a FooULE) -> Self {
        <Self as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, FooULE>>::kest_from(other)
    }
}
unsafe impl ::kestrow::__kestrow_internal_reexport::VarRecord for FooULE {
    type Fixed = ();
    type Tail = str;
    const NAMES: &'static [&'static ::core::primitive::str] = &["a",];
}
unsafe impl ::kestrow::ule::VarULE for FooULE {
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        let last_field_bytes = ::kestrow::__kestrow_internal_reexport::prefix::<Self, <Self as ::kestrow::__kestrow_internal_reexport::VarRecord>::Fixed>(bytes)?;
        <str as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)
    }
    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[::core::primitive::u8]) -> &Self {
        let tail = unsafe {
            ::kestrow::__kestrow_internal_reexport::var_record_tail::<Self>(bytes)
        };
        let len = (tail as *const _ as *const [::core::primitive::u8]).len();
        unsafe {
            &*(::core::ptr::slice_from_raw_parts(bytes.as_ptr(), len) as *const Self)
        }
    }
    fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
        ::kestrow::__kestrow_internal_reexport::locate_var_record::<Self>(bytes, at)
    }
}
impl ::core::cmp::PartialOrd for FooULE {
    fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
        ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
    }
}
impl ::core::cmp::Ord for FooULE {
    fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
        ::kestrow::__kestrow_internal_reexport::cmp_varule::<Foo<'_>, Self>(self, other)
    }
}
impl ::core::cmp::PartialEq for FooULE {
    fn eq(&self, other: &Self) -> ::core::primitive::bool {
        <Self as ::kestrow::ule::VarULE>::as_bytes(self) == <Self as ::kestrow::ule::VarULE>::as_bytes(other)
    }
}
impl ::core::cmp::Eq for FooULE {}
impl<'a> ::kestrow::maps::KestMapKV<'a> for FooULE {
    type Container = ::kestrow::VarKestRow<'a, FooULE>;
    type Slice = ::kestrow::VarKestSlice<FooULE>;
    type GetType = FooULE;
    type OwnedType = ::kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>;
}
impl ::kestrow::__kestrow_internal_reexport::serde::Serialize for FooULE {
    fn serialize<__S>(&self, serializer: __S) -> ::core::result::Result<__S::Ok, __S::Error> where __S: ::kestrow::__kestrow_internal_reexport::serde::Serializer {
        if serializer.is_human_readable() {
            let this = <Foo<'_> as ::kestrow::__kestrow_internal_reexport::KestFrom<'_, FooULE>>::kest_from(self);
            <Foo<'_> as ::kestrow::__kestrow_internal_reexport::serde::Serialize>::serialize(&this, serializer)
        } else {
            serializer.serialize_bytes(<Self as ::kestrow::ule::VarULE>::as_bytes(self))
        }
    }
}
impl<'de> ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for ::kestrow::__kestrow_internal_reexport::boxed::Box<FooULE> {
    fn deserialize<__D>(deserializer: __D) -> ::core::result::Result<Self, __D::Error> where __D: ::kestrow::__kestrow_internal_reexport::serde::Deserializer<'de> {
        if deserializer.is_human_readable() {
            let this = <Foo<'_> as ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>>::deserialize(deserializer)?;
            ::kestrow::ule::try_encode_varule_to_box(&this).map_err(<__D::Error as ::kestrow::__kestrow_internal_reexport::serde::de::Error>::custom)
        } else {
            let deserialized = <&FooULE as ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>>::deserialize(deserializer)?;
            ::core::result::Result::Ok(<FooULE as ::kestrow::ule::VarULE>::to_boxed(deserialized))
        }
    }
}
impl<'a, 'de: 'a> ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for &'a FooULE {
    fn deserialize<__D>(deserializer: __D) -> ::core::result::Result<Self, __D::Error> where __D: ::kestrow::__kestrow_internal_reexport::serde::Deserializer<'de> {
        if !deserializer.is_human_readable() {
            let bytes = <&[::core::primitive::u8] as ::kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>>::deserialize(deserializer)?;
            <FooULE as ::kestrow::ule::VarULE>::parse_bytes(bytes).map_err(<__D::Error as ::kestrow::__kestrow_internal_reexport::serde::de::Error>::custom)
        } else {
            ::core::result::Result::Err(<__D::Error as ::kestrow::__kestrow_internal_reexport::serde::de::Error>::custom("&FooULE can only deserialize in zero-copy ways"))
        }
    }
}
impl ::core::fmt::Debug for FooULE {
    fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
        let this = <Foo<'_> as ::kestrow::__kestrow_internal_reexport::KestFrom<'_, FooULE>>::kest_from(self);
        <Foo<'_> as ::core::fmt::Debug>::fmt(&this, f)
    }
}
impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE {
    type Owned = ::kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
    fn to_owned(&self) -> Self::Owned { ::kestrow::ule::encode_varule_to_box(self) }
}
#[allow(clippy::derived_hash_with_manual_eq)]
impl ::core::hash::Hash for FooULE {
    fn hash<__H>(&self, state: &mut __H) where __H: ::core::hash::Hasher {
        ::core::hash::Hasher::write(state, <Self as ::kestrow::ule::VarULE>::as_bytes(self));
    }
}
