// #[make_varule(FooULE)]
// | pub struct Foo<'a> { pub a: u32, pub name: Cow<'a, str> }

pub struct Foo<'a> {
    pub a: u32,
    pub name: Cow<'a, str>
}
#[repr(C, packed)]
///[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See [`Foo`] for documentation.
#[allow(missing_docs)]
pub struct FooULE {
    pub a: <u32 as ::kestrow::ule::AsULE>::ULE,
    pub name: str
}
unsafe impl<'a> ::kestrow::ule::EncodeAsVarULE<FooULE> for Foo<'a> {
    fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
        ::kestrow::__kestrow_internal_reexport::slices_unused()
    }
    fn encode_var_ule_len(&self) -> ::core::primitive::usize {
        let value_1: &str = &*self.name;
        ::kestrow::__kestrow_internal_reexport::var_record_len::<FooULE, _>(&(value_1,))
    }
    fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
        let value_1: &str = &*self.name;
        ::kestrow::__kestrow_internal_reexport::write_var_record::<FooULE, _>(dst, (::kestrow::ule::AsULE::to_unaligned(self.a),), &(value_1,))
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
            a: <u32 as ::kestrow::ule::AsULE>::from_unaligned(other.a),
            name: <Cow<'a, str> as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, str>>::kest_from(&other.name)
        }
    }
}
impl<'a> ::core::convert::From<&'a FooULE> for Foo<'a> {
    fn from(other: &'a FooULE) -> Self {
        <Self as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, FooULE>>::kest_from(other)
    }
}
unsafe impl ::kestrow::__kestrow_internal_reexport::VarRecord for FooULE {
    type Fixed = (<u32 as ::kestrow::ule::AsULE>::ULE,);
    type Tail = str;
    const NAMES: &'static [&'static ::core::primitive::str] = &["a", "name",];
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
impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE {
    type Owned = ::kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
    fn to_owned(&self) -> Self::Owned { ::kestrow::ule::encode_varule_to_box(self) }
}
