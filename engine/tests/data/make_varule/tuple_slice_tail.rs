// #[make_varule(FooULE)]
// | pub struct Foo(pub u32, char, pub Box<[U16ULE]>);

pub struct Foo(pub u32, char, pub Box<[U16ULE]>);
const _: () = {
    let _ = <U16ULE as ::kestrow::ule::ULE>::validate_bytes;
};
#[repr(C, packed)]
///[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See [`Foo`] for documentation.
#[allow(missing_docs)]
pub struct FooULE(pub < u32 as ::kestrow::ule::AsULE >::ULE, <char as ::kestrow::ule::AsULE>::ULE, pub[U16ULE]) where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, ;
unsafe impl ::kestrow::ule::EncodeAsVarULE<FooULE> for Foo where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
        ::kestrow::__kestrow_internal_reexport::slices_unused()
    }
    fn encode_var_ule_len(&self) -> ::core::primitive::usize {
        let value_2: &[U16ULE] = &*self.2;
        ::kestrow::__kestrow_internal_reexport::var_record_len::<FooULE, _>(&(value_2,))
    }
    fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
        let value_2: &[U16ULE] = &*self.2;
        ::kestrow::__kestrow_internal_reexport::write_var_record::<FooULE, _>(dst, (::kestrow::ule::AsULE::to_unaligned(self.0), ::kestrow::ule::AsULE::to_unaligned(self.1),), &(value_2,))
    }
}
unsafe impl ::kestrow::ule::EncodeAsVarULE<FooULE> for &'_ Foo where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
        ::kestrow::__kestrow_internal_reexport::slices_unused()
    }
    fn encode_var_ule_len(&self) -> ::core::primitive::usize {
        <Foo as ::kestrow::ule::EncodeAsVarULE<FooULE> >::encode_var_ule_len(*self)
    }
    fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
        <Foo as ::kestrow::ule::EncodeAsVarULE<FooULE> >::encode_var_ule_write(*self, dst)
    }
}
unsafe impl ::kestrow::__kestrow_internal_reexport::VarRecord for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    type Fixed = (<u32 as ::kestrow::ule::AsULE>::ULE, <char as ::kestrow::ule::AsULE>::ULE,);
    type Tail = [U16ULE];
    const NAMES: &'static [&'static ::core::primitive::str] = &["0", "1", "2",];
}
unsafe impl ::kestrow::ule::VarULE for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        let last_field_bytes = ::kestrow::__kestrow_internal_reexport::prefix::<Self, <Self as ::kestrow::__kestrow_internal_reexport::VarRecord>::Fixed>(bytes)?;
        <[U16ULE] as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)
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
impl ::core::cmp::PartialOrd for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
        ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
    }
}
impl ::core::cmp::Ord for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
        ::kestrow::__kestrow_internal_reexport::cmp_varule::<Foo, Self>(self, other)
    }
}
impl ::core::cmp::PartialEq for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    fn eq(&self, other: &Self) -> ::core::primitive::bool {
        <Self as ::kestrow::ule::VarULE>::as_bytes(self) == <Self as ::kestrow::ule::VarULE>::as_bytes(other)
    }
}
impl ::core::cmp::Eq for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {}
impl<'a> ::kestrow::maps::KestMapKV<'a> for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    type Container = ::kestrow::VarKestRow<'a, FooULE>;
    type Slice = ::kestrow::VarKestSlice<FooULE>;
    type GetType = FooULE;
    type OwnedType = ::kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>;
}
impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE where for<'__kestrow> U16ULE: ::kestrow::ule::ULE, {
    type Owned = ::kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
    fn to_owned(&self) -> Self::Owned { ::kestrow::ule::encode_varule_to_box(self) }
}
