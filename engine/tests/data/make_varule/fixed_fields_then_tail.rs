// #[make_varule(FooULE)]
// | struct Foo { a: u32, b: char, c: String }

struct Foo {
    a: u32,
    b: char,
    c: String
}
#[repr(C, packed)]
///[`VarULE`](kestrow::ule::VarULE) type for [`Foo`]. See [`Foo`] for documentation.
#[allow(missing_docs)]
struct FooULE {
    a: <u32 as kestrow::ule::AsULE>::ULE,
    b: <char as kestrow::ule::AsULE>::ULE,
    c: str
}
unsafe impl kestrow::ule::EncodeAsVarULE<FooULE> for Foo {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R { unreachable!("other two methods implemented") }
    fn encode_var_ule_len(&self) -> usize {
        ::core::mem::size_of:: <<u32 as kestrow::ule::AsULE> ::ULE>() + ::core::mem::size_of:: <<char as kestrow::ule::AsULE> ::ULE>() + <str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.c,)
    }
    fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
        debug_assert_eq!(self.encode_var_ule_len(), dst.len());
        const ZERO: usize = 0;
        ;
        const SIZE_0: usize = ::core::mem::size_of::< <u32 as kestrow::ule::AsULE>::ULE>();
        const OFFSET_0: usize = ZERO + SIZE_0;
        #[allow(clippy::indexing_slicing)]
        let out = &mut dst[ZERO..ZERO + SIZE_0];
        let unaligned = kestrow::ule::AsULE::to_unaligned(self.a);
        let unaligned_slice = &[unaligned];
        let src = <<u32 as kestrow::ule::AsULE> ::ULE as kestrow::ule::ULE> ::slice_as_bytes(unaligned_slice);
        out.copy_from_slice(src);
        ;
        ;
        const SIZE_1: usize = ::core::mem::size_of::< <char as kestrow::ule::AsULE>::ULE>();
        const OFFSET_1: usize = OFFSET_0 + SIZE_1;
        #[allow(clippy::indexing_slicing)]
        let out = &mut dst[OFFSET_0..OFFSET_0 + SIZE_1];
        let unaligned = kestrow::ule::AsULE::to_unaligned(self.b);
        let unaligned_slice = &[unaligned];
        let src = <<char as kestrow::ule::AsULE> ::ULE as kestrow::ule::ULE> ::slice_as_bytes(unaligned_slice);
        out.copy_from_slice(src);
        ;
        #[allow(clippy::indexing_slicing)]
        let out = &mut dst[OFFSET_1..];
        <str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_write(& *self.c, out)
    }
}
unsafe impl kestrow::ule::EncodeAsVarULE<FooULE> for &'_ Foo {
    fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R { unreachable!("other two methods implemented") }
    fn encode_var_ule_len(&self) -> usize { (* *self).encode_var_ule_len() }
    fn encode_var_ule_write(&self, mut dst: &mut [u8]) { (* *self).encode_var_ule_write(dst) }
}
const __IMPL_VarULE_FOR_FooULE_ULE_SIZE: usize = 0 + ::core::mem::size_of::< <u32 as kestrow::ule::AsULE>::ULE>() + ::core::mem::size_of::< <char as kestrow::ule::AsULE>::ULE>();
unsafe impl kestrow::ule::VarULE for FooULE {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        debug_assert_eq!(OFFSET_1, __IMPL_VarULE_FOR_FooULE_ULE_SIZE);
        let Some(last_field_bytes) = bytes.get(OFFSET_1..) else {
            return Err(kestrow::ule::UleError::parse::<Self>());
        };
        const ZERO: usize = 0;
        ;
        const SIZE_0: usize = ::core::mem::size_of::< <u32 as kestrow::ule::AsULE>::ULE>();
        const OFFSET_0: usize = ZERO + SIZE_0;
        if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
            < <u32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return Err(kestrow::ule::UleError::parse::<Self>());
        };
        ;
        const SIZE_1: usize = ::core::mem::size_of::< <char as kestrow::ule::AsULE>::ULE>();
        const OFFSET_1: usize = OFFSET_0 + SIZE_1;
        if let Some(bytes) = bytes.get(OFFSET_0..OFFSET_0 + SIZE_1) {
            < <char as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return Err(kestrow::ule::UleError::parse::<Self>());
        };
        <str as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;
        Ok(())
    }
    #[inline]
    unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
        let unsized_bytes = bytes.get_unchecked(__IMPL_VarULE_FOR_FooULE_ULE_SIZE..);
        let unsized_ref = <str as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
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
