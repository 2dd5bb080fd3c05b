// #[make_varule(FooULE)]
// | #[kestrow::format(kestrow::vecs::Index32)] struct Foo { a: String, b: String }

struct Foo {
    a: String,
    b: String
}
#[repr(C, packed)]
///[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See [`Foo`] for documentation.
#[allow(missing_docs)]
struct FooULE {
    unsized_fields: kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index32>
}
impl FooULE {
    ///Access the VarULE type behind the unsized `a` field
    pub fn a<'a>(&'a self) -> &'a str {
        unsafe { self.unsized_fields.get_field:: <str>(0usize) }
    }
    ///Access the VarULE type behind the unsized `b` field
    pub fn b<'a>(&'a self) -> &'a str {
        unsafe { self.unsized_fields.get_field:: <str>(1usize) }
    }
}
unsafe impl kestrow::ule::EncodeAsVarULE<FooULE> for Foo {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R { unreachable!("other two methods implemented") }
    fn encode_var_ule_len(&self) -> usize {
        kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index32> ::compute_encoded_len_for([<str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.a,), <str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.b,)])
    }
    fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
        debug_assert_eq!(self.encode_var_ule_len(), dst.len());
        const ZERO: usize = 0;
        #[allow(clippy::indexing_slicing)]
        let out = &mut dst[ZERO..];
        let lengths = [<str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.a,), <str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.b,)];
        let mut multi = kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index32> ::new_from_lengths_partially_initialized(lengths, out);
        unsafe {
            multi.set_field_at:: <str, str>(0usize, & *self.a);
            multi.set_field_at:: <str, str>(1usize, & *self.b);
        }
    }
}
unsafe impl kestrow::ule::EncodeAsVarULE<FooULE> for &'_ Foo {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R { unreachable!("other two methods implemented") }
    fn encode_var_ule_len(&self) -> usize { (* *self).encode_var_ule_len() }
    fn encode_var_ule_write(&self, mut dst: &mut [u8]) { (* *self).encode_var_ule_write(dst) }
}
const __IMPL_VarULE_FOR_FooULE_ULE_SIZE: usize = 0;
unsafe impl kestrow::ule::VarULE for FooULE {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        debug_assert_eq!(ZERO, __IMPL_VarULE_FOR_FooULE_ULE_SIZE);
        let Some(last_field_bytes) = bytes.get(ZERO..) else {
            return Err(kestrow::ule::UleError::parse::<Self>());
        };
        const ZERO: usize = 0;
        let multi = kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index32> ::parse_bytes(last_field_bytes)? ;
        unsafe {
            multi.validate_field:: <str>(0usize)? ;
            multi.validate_field:: <str>(1usize)? ;
        }
        Ok(())
    }
    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        let unsized_bytes = bytes.get_unchecked(__IMPL_VarULE_FOR_FooULE_ULE_SIZE..);
        let unsized_ref = <kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index32> as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
        let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
        let entire_struct_as_slice: *const [u8] = ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
        &*(entire_struct_as_slice as *const Self)
    }
}
impl core::cmp::PartialOrd for FooULE {
    fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> { Some(self.cmp(other)) }
}
impl core::cmp::Ord for FooULE {
    fn cmp(&self, other: &Self) -> core::cmp::Ordering {
        let this = <Foo as kestrow::__kestrow_internal_reexport::KestFrom<FooULE>>::kest_from(self);
        let other = <Foo as kestrow::__kestrow_internal_reexport::KestFrom<FooULE>>::kest_from(other);
        <Foo as core::cmp::Ord>::cmp(&this, &other)
    }
}
impl core::cmp::PartialEq for FooULE {
    fn eq(&self, other: &Self) -> bool {
        <Self as kestrow::ule::VarULE>::as_bytes(&self) == <Self as kestrow::ule::VarULE>::as_bytes(&other)
    }
}
impl core::cmp::Eq for FooULE {}
impl<'a> kestrow::maps::KestMapKV<'a> for FooULE {
    type Container = kestrow::VarKestRow<'a, FooULE>;
    type Slice = kestrow::VarKestSlice<FooULE>;
    type GetType = FooULE;
    type OwnedType = kestrow::__kestrow_internal_reexport::boxed::Box<FooULE>;
}
impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for FooULE {
    type Owned = kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
    fn to_owned(&self) -> Self::Owned { kestrow::ule::encode_varule_to_box(self) }
}
