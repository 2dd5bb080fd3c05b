// Ordinary code with all four kestrow_derive macros in it, at several depths
// of inline modules and imported in several ways. kestrow-expand must change
// the annotated items and nothing else: every comment, blank line and odd
// spacing outside them comes out as it went in.

#[allow(unused_imports)]
use kestrow_derive::ULE;

/// A value with braces in it: `{` and `}` here open no item body.
pub const LIMITS: Limits = Limits { low: 1, high: { 2 + 3 } };

pub static NAMES: [&str; 2] = ["{", "}"];

pub struct Limits {
    pub low: u32,
    pub high: u32,
}

impl Limits {
    pub fn width(&self) -> u32 {
        self.high - self.low
    }
}

pub trait Named {
    const NAME: &'static str;
    fn name(&self) -> &'static str {
        Self::NAME
    }
}

macro_rules! twice {
    ($e:expr) => {
        $e * 2
    };
}

pub fn doubled(x: u32) -> u32 {
    twice!(x)
}

/// Two bytes laid out by hand.
#[derive(Copy, Clone, Debug, PartialEq)]
#[repr(C, packed)]
pub struct Pair {
    pub a: u8,
    pub b: u8,
}
unsafe impl kestrow::ule::ULE for Pair {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        const SIZE: usize = ::core::mem::size_of::<Pair>();
        #[allow(clippy::modulo_one)]
        if bytes.len() % SIZE != 0 {
            return Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
        }
        #[allow(clippy::indexing_slicing)]
        for chunk in bytes.chunks_exact(SIZE) {
            let bytes = chunk;
            const ZERO: usize = 0;
            ;
            const SIZE_0: usize = ::core::mem::size_of::<u8>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                <u8 as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            ;
            const SIZE_1: usize = ::core::mem::size_of::<u8>();
            const OFFSET_1: usize = OFFSET_0 + SIZE_1;
            if let Some(bytes) = bytes.get(OFFSET_0..OFFSET_0 + SIZE_1) {
                <u8 as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            debug_assert_eq!(OFFSET_1, SIZE);
        }
        Ok(())
    }
}

#[derive(Copy, Clone)]  #[repr(transparent)]  pub struct Flag(pub bool);
unsafe impl kestrow::ule::ULE for Flag {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        const SIZE: usize = ::core::mem::size_of::<Flag>();
        #[allow(clippy::modulo_one)]
        if bytes.len() % SIZE != 0 {
            return Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
        }
        #[allow(clippy::indexing_slicing)]
        for chunk in bytes.chunks_exact(SIZE) {
            let bytes = chunk;
            const ZERO: usize = 0;
            ;
            const SIZE_0: usize = ::core::mem::size_of::<bool>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                <bool as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            debug_assert_eq!(OFFSET_0, SIZE);
        }
        Ok(())
    }
}

pub mod shapes {
    pub static ORIGIN: (i32, i32) = {
        let zero = 0;
        (zero, zero)
    };

    /// A point on a grid.
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
    pub struct Point {
        pub x: i32,
        pub y: i32
    }
    impl kestrow::ule::AsULE for Point {
        type ULE = PointULE;
        fn to_unaligned(self) -> Self::ULE {
            PointULE {
                x: <i32 as kestrow::ule::AsULE>::to_unaligned(self.x),
                y: <i32 as kestrow::ule::AsULE>::to_unaligned(self.y)
            }
        }
        fn from_unaligned(unaligned: Self::ULE) -> Self {
            Self {
                x: <i32 as kestrow::ule::AsULE>::from_unaligned(unaligned.x),
                y: <i32 as kestrow::ule::AsULE>::from_unaligned(unaligned.y)
            }
        }
    }
    #[repr(C, packed)]
    #[derive(Copy, Clone, PartialEq, Eq)]
    ///[`ULE`](kestrow::ule::ULE) type for [`Point`]
    #[allow(missing_docs)]
    pub struct PointULE {
        pub x: <i32 as kestrow::ule::AsULE>::ULE,
        pub y: <i32 as kestrow::ule::AsULE>::ULE
    }
    unsafe impl kestrow::ule::ULE for PointULE {
        #[inline]
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            const SIZE: usize = ::core::mem::size_of::<PointULE>();
            #[allow(clippy::modulo_one)]
            if bytes.len() % SIZE != 0 {
                return Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
            }
            #[allow(clippy::indexing_slicing)]
            for chunk in bytes.chunks_exact(SIZE) {
                let bytes = chunk;
                const ZERO: usize = 0;
                ;
                const SIZE_0: usize = ::core::mem::size_of::< <i32 as kestrow::ule::AsULE>::ULE>();
                const OFFSET_0: usize = ZERO + SIZE_0;
                if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                    < <i32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
                } else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                ;
                const SIZE_1: usize = ::core::mem::size_of::< <i32 as kestrow::ule::AsULE>::ULE>();
                const OFFSET_1: usize = OFFSET_0 + SIZE_1;
                if let Some(bytes) = bytes.get(OFFSET_0..OFFSET_0 + SIZE_1) {
                    < <i32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
                } else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                debug_assert_eq!(OFFSET_1, SIZE);
            }
            Ok(())
        }
    }
    impl core::cmp::PartialOrd for PointULE {
        fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> { Some(self.cmp(other)) }
    }
    impl core::cmp::Ord for PointULE {
        fn cmp(&self, other: &Self) -> core::cmp::Ordering {
            let this = <Point as kestrow::ule::AsULE>::from_unaligned(*self);
            let other = <Point as kestrow::ule::AsULE>::from_unaligned(*other);
            <Point as core::cmp::Ord>::cmp(&this, &other)
        }
    }
    impl core::hash::Hash for PointULE {
        fn hash<H>(&self, state: &mut H) where H: core::hash::Hasher {
            state.write(<PointULE as kestrow::ule::ULE>::slice_as_bytes(&[*self]));
        }
    }
    impl core::fmt::Debug for PointULE {
        fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
            let this = <Point as kestrow::ule::AsULE>::from_unaligned(*self);
            <Point as core::fmt::Debug>::fmt(&this, f)
        }
    }
    impl<'a> kestrow::maps::KestMapKV<'a> for Point {
        type Container = kestrow::KestRow<'a, Point>;
        type Slice = kestrow::KestSlice<Point>;
        type GetType = PointULE;
        type OwnedType = Point;
    }

    impl super::Named for Point {
        const NAME: &'static str = "point";
    }

    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    #[repr(u8)]
    pub enum Kind {
        Circle = 0,
        Square = 1,
        Triangle = 2
    }
    #[repr(transparent)]
    #[derive(Copy, Clone, PartialEq, Eq)]
    #[derive(Ord, PartialOrd)]
    ///[`ULE`](kestrow::ule::ULE) type for Kind
    pub struct KindULE(u8);
    unsafe impl kestrow::ule::ULE for KindULE {
        #[inline]
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            for byte in bytes {
                if !(0u8 ..= 2u8).contains(byte) {
                    return Err(kestrow::ule::UleError::parse::<Self>())
                }
            }
            Ok(())
        }
    }
    impl kestrow::ule::AsULE for Kind {
        type ULE = KindULE;
        fn to_unaligned(self) -> Self::ULE {
            unsafe { ::core::mem::transmute(self) }
        }
        fn from_unaligned(other: Self::ULE) -> Self {
            unsafe { ::core::mem::transmute(other) }
        }
    }
    impl Kind {
        /// Attempt to construct the value from its corresponding integer,
        /// returning `None` if not possible
        pub(crate) fn new_from_u8(value: u8) -> Option<Self> {
            if (0u8 ..= 2u8).contains(&value) {
                unsafe { Some(::core::mem::transmute(value)) }
            } else { None }
        }
    }
    impl<'a> kestrow::maps::KestMapKV<'a> for Kind {
        type Container = kestrow::KestRow<'a, Kind>;
        type Slice = kestrow::KestSlice<Kind>;
        type GetType = KindULE;
        type OwnedType = Kind;
    }

    pub mod records {
        use kestrow::VarKestRow;
        use std::borrow::Cow;

        /// One record: fixed-size fields, then two variable-size ones.
        #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
        pub struct Record<'a> {
            pub id: u32,
            pub kind: super::Kind,
            pub name: Cow<'a, str>,
            pub tags: VarKestRow<'a, str>
        }
        #[repr(C, packed)]
        ///[`VarULE`](kestrow::ule::VarULE) type for [`Record`]. See [`Record`] for documentation.
        #[allow(missing_docs)]
        pub struct RecordULE {
            pub id: <u32 as kestrow::ule::AsULE>::ULE,
            pub kind: <super::Kind as kestrow::ule::AsULE>::ULE,
            unsized_fields: kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index16>
        }
        impl RecordULE {
            ///Access the VarULE type behind the unsized `name` field
            pub fn name<'a>(&'a self) -> &'a str {
                unsafe { self.unsized_fields.get_field:: <str>(0usize) }
            }
            ///Access the VarULE type behind the unsized `tags` field
            pub fn tags<'a>(&'a self) -> &'a kestrow::VarKestSlice<str> {
                unsafe {
                    self.unsized_fields.get_field:: <kestrow::VarKestSlice<str> >(1usize)
                }
            }
        }
        unsafe impl<'a> kestrow::ule::EncodeAsVarULE<RecordULE> for Record<'a> {
            fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R { unreachable!("other two methods implemented") }
            fn encode_var_ule_len(&self) -> usize {
                ::core::mem::size_of:: <<u32 as kestrow::ule::AsULE> ::ULE>() + ::core::mem::size_of:: <<super::Kind as kestrow::ule::AsULE> ::ULE>() + kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index16> ::compute_encoded_len_for([<str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.name,), <kestrow::VarKestSlice<str> as kestrow::ule::EncodeAsVarULE<kestrow::VarKestSlice<str> >> ::encode_var_ule_len(& *self.tags,)])
            }
            fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
                debug_assert_eq!(self.encode_var_ule_len(), dst.len());
                const ZERO: usize = 0;
                ;
                const SIZE_0: usize = ::core::mem::size_of::< <u32 as kestrow::ule::AsULE>::ULE>();
                const OFFSET_0: usize = ZERO + SIZE_0;
                #[allow(clippy::indexing_slicing)]
                let out = &mut dst[ZERO..ZERO + SIZE_0];
                let unaligned = kestrow::ule::AsULE::to_unaligned(self.id);
                let unaligned_slice = &[unaligned];
                let src = <<u32 as kestrow::ule::AsULE> ::ULE as kestrow::ule::ULE> ::slice_as_bytes(unaligned_slice);
                out.copy_from_slice(src);
                ;
                ;
                const SIZE_1: usize = ::core::mem::size_of::< <super::Kind as kestrow::ule::AsULE>::ULE>();
                const OFFSET_1: usize = OFFSET_0 + SIZE_1;
                #[allow(clippy::indexing_slicing)]
                let out = &mut dst[OFFSET_0..OFFSET_0 + SIZE_1];
                let unaligned = kestrow::ule::AsULE::to_unaligned(self.kind);
                let unaligned_slice = &[unaligned];
                let src = <<super::Kind as kestrow::ule::AsULE> ::ULE as kestrow::ule::ULE> ::slice_as_bytes(unaligned_slice);
                out.copy_from_slice(src);
                ;
                #[allow(clippy::indexing_slicing)]
                let out = &mut dst[OFFSET_1..];
                let lengths = [<str as kestrow::ule::EncodeAsVarULE<str>> ::encode_var_ule_len(& *self.name,), <kestrow::VarKestSlice<str> as kestrow::ule::EncodeAsVarULE<kestrow::VarKestSlice<str> >> ::encode_var_ule_len(& *self.tags,)];
                let mut multi = kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index16> ::new_from_lengths_partially_initialized(lengths, out);
                unsafe {
                    multi.set_field_at:: <str, str>(0usize, & *self.name);
                    multi.set_field_at:: <kestrow::VarKestSlice<str> , kestrow::VarKestSlice<str> >(1usize, & *self.tags);
                }
            }
        }
        unsafe impl<'a> kestrow::ule::EncodeAsVarULE<RecordULE> for &'_ Record<'a> {
            fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R { unreachable!("other two methods implemented") }
            fn encode_var_ule_len(&self) -> usize { (* *self).encode_var_ule_len() }
            fn encode_var_ule_write(&self, mut dst: &mut [u8]) { (* *self).encode_var_ule_write(dst) }
        }
        impl<'a> kestrow::__kestrow_internal_reexport::KestFrom<'a, RecordULE> for Record<'a> {
            fn kest_from(other: &'a RecordULE) -> Self {
                Self {
                    id: <u32 as kestrow::ule::AsULE> ::from_unaligned(other.id),
                    kind: <super::Kind as kestrow::ule::AsULE> ::from_unaligned(other.kind),
                    name: <Cow<'a, str> as kestrow::__kestrow_internal_reexport::KestFrom<'a, str>> ::kest_from(&other.name()),
                    tags: <VarKestRow<'a, str> as kestrow::__kestrow_internal_reexport::KestFrom<'a, kestrow::VarKestSlice<str> >> ::kest_from(&other.tags())
                }
            }
        }
        impl<'a> From<&'a RecordULE> for Record<'a> {
            fn from(other: &'a RecordULE) -> Self {
                <Self as kestrow::__kestrow_internal_reexport::KestFrom<'a, RecordULE>> ::kest_from(other)
            }
        }
        const __IMPL_VarULE_FOR_RecordULE_ULE_SIZE: usize = 0 + ::core::mem::size_of::< <u32 as kestrow::ule::AsULE>::ULE>() + ::core::mem::size_of::< <super::Kind as kestrow::ule::AsULE>::ULE>();
        unsafe impl kestrow::ule::VarULE for RecordULE {
            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
                debug_assert_eq!(OFFSET_1, __IMPL_VarULE_FOR_RecordULE_ULE_SIZE);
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
                const SIZE_1: usize = ::core::mem::size_of::< <super::Kind as kestrow::ule::AsULE>::ULE>();
                const OFFSET_1: usize = OFFSET_0 + SIZE_1;
                if let Some(bytes) = bytes.get(OFFSET_0..OFFSET_0 + SIZE_1) {
                    < <super::Kind as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
                } else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                let multi = kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index16> ::parse_bytes(last_field_bytes)? ;
                unsafe {
                    multi.validate_field:: <str>(0usize)? ;
                    multi.validate_field:: <kestrow::VarKestSlice<str> >(1usize)? ;
                }
                Ok(())
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
                let unsized_bytes = bytes.get_unchecked(__IMPL_VarULE_FOR_RecordULE_ULE_SIZE..);
                let unsized_ref = <kestrow::ule::MultiFieldsULE:: <2usize, kestrow::vecs::Index16> as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
                let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
                let entire_struct_as_slice: *const [u8] = ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
                &*(entire_struct_as_slice as *const Self)
            }
        }
        impl core::cmp::PartialOrd for RecordULE {
            fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> { Some(self.cmp(other)) }
        }
        impl core::cmp::Ord for RecordULE {
            fn cmp(&self, other: &Self) -> core::cmp::Ordering {
                let this = <Record as kestrow::__kestrow_internal_reexport::KestFrom<RecordULE>>::kest_from(self);
                let other = <Record as kestrow::__kestrow_internal_reexport::KestFrom<RecordULE>>::kest_from(other);
                <Record as core::cmp::Ord>::cmp(&this, &other)
            }
        }
        impl core::cmp::PartialEq for RecordULE {
            fn eq(&self, other: &Self) -> bool {
                <Self as kestrow::ule::VarULE>::as_bytes(&self) == <Self as kestrow::ule::VarULE>::as_bytes(&other)
            }
        }
        impl core::cmp::Eq for RecordULE {}
        impl<'a> kestrow::maps::KestMapKV<'a> for RecordULE {
            type Container = kestrow::VarKestRow<'a, RecordULE>;
            type Slice = kestrow::VarKestSlice<RecordULE>;
            type GetType = RecordULE;
            type OwnedType = kestrow::__kestrow_internal_reexport::boxed::Box<RecordULE>;
        }
        impl core::fmt::Debug for RecordULE {
            fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
                let this = <Record as kestrow::__kestrow_internal_reexport::KestFrom<RecordULE>>::kest_from(self);
                <Record as core::fmt::Debug>::fmt(&this, f)
            }
        }
        impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for RecordULE {
            type Owned = kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
            fn to_owned(&self) -> Self::Owned { kestrow::ule::encode_varule_to_box(self) }
        }

        /// A length prefix and the bytes after it.
        #[repr(C, packed)]
        pub struct Blob {
            pub len: <u16 as kestrow::ule::AsULE>::ULE,
            pub bytes: [u8],
        }
        const __IMPL_VarULE_FOR_Blob_ULE_SIZE: usize = 0 + ::core::mem::size_of::< <u16 as kestrow::ule::AsULE>::ULE>();
        unsafe impl kestrow::ule::VarULE for Blob {
            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
                debug_assert_eq!(OFFSET_0, __IMPL_VarULE_FOR_Blob_ULE_SIZE);
                let Some(last_field_bytes) = bytes.get(OFFSET_0..) else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                const ZERO: usize = 0;
                ;
                const SIZE_0: usize = ::core::mem::size_of::< <u16 as kestrow::ule::AsULE>::ULE>();
                const OFFSET_0: usize = ZERO + SIZE_0;
                if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                    < <u16 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
                } else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                <[u8] as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;
                Ok(())
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
                let unsized_bytes = bytes.get_unchecked(__IMPL_VarULE_FOR_Blob_ULE_SIZE..);
                let unsized_ref = <[u8] as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
                let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
                let entire_struct_as_slice: *const [u8] = ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
                &*(entire_struct_as_slice as *const Self)
            }
        }

        pub fn first_tag<'a>(record: &'a Record<'_>) -> Option<&'a str> {
            record.tags.get(0)
        }
    }
}

#[cfg(test)]
mod tests {
    #[test]
    fn doubles() {
        assert_eq!(super::doubled(21), 42);
    }
}
