//! Hand-written copies of the code the derive and attribute macros emit, compiled in
//! modules that import nothing, to pin the runtime paths and signatures that code relies
//! on, and exercised at run time.
#![allow(
    renamed_and_removed_lints,
    unused_mut,
    unused_variables,
    non_upper_case_globals,
    clippy::all
)]

/// What `#[make_ule(PointULE)]` emits for `struct Point { x: u32, c: char }` with
/// `#[kestrow::derive(Debug, Hash)]`.
mod fixed {
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Point {
        pub x: u32,
        pub c: char,
    }

    impl kestrow::ule::AsULE for Point {
        type ULE = PointULE;
        fn to_unaligned(self) -> Self::ULE {
            PointULE {
                x: <u32 as kestrow::ule::AsULE>::to_unaligned(self.x),
                c: <char as kestrow::ule::AsULE>::to_unaligned(self.c),
            }
        }
        fn from_unaligned(unaligned: Self::ULE) -> Self {
            Self {
                x: <u32 as kestrow::ule::AsULE>::from_unaligned(unaligned.x),
                c: <char as kestrow::ule::AsULE>::from_unaligned(unaligned.c),
            }
        }
    }

    #[repr(C, packed)]
    #[derive(Copy, Clone, PartialEq, Eq)]
    #[allow(missing_docs)]
    pub struct PointULE {
        pub x: <u32 as kestrow::ule::AsULE>::ULE,
        pub c: <char as kestrow::ule::AsULE>::ULE,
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
                const SIZE_0: usize = ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>();
                const OFFSET_0: usize = ZERO + SIZE_0;
                if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                    <<u32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(
                        bytes,
                    )?;
                } else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                }
                const SIZE_1: usize = ::core::mem::size_of::<<char as kestrow::ule::AsULE>::ULE>();
                const OFFSET_1: usize = OFFSET_0 + SIZE_1;
                if let Some(bytes) = bytes.get(OFFSET_0..OFFSET_0 + SIZE_1) {
                    <<char as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(
                        bytes,
                    )?;
                } else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                }
                debug_assert_eq!(OFFSET_1, SIZE);
            }
            Ok(())
        }
    }

    impl core::cmp::PartialOrd for PointULE {
        fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
            Some(self.cmp(other))
        }
    }

    impl core::cmp::Ord for PointULE {
        fn cmp(&self, other: &Self) -> core::cmp::Ordering {
            let this = <Point as kestrow::ule::AsULE>::from_unaligned(*self);
            let other = <Point as kestrow::ule::AsULE>::from_unaligned(*other);
            <Point as core::cmp::Ord>::cmp(&this, &other)
        }
    }

    #[allow(clippy::derive_hash_xor_eq)]
    impl core::hash::Hash for PointULE {
        fn hash<H>(&self, state: &mut H)
        where
            H: core::hash::Hasher,
        {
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

    /// What `#[make_ule(ColorULE)]` emits for a `#[repr(u8)]` enum.
    #[repr(u8)]
    #[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub enum Color {
        Red = 1,
        Green = 2,
        Blue = 3,
    }

    #[repr(transparent)]
    #[derive(Copy, Clone, PartialEq, Eq, Ord, PartialOrd)]
    pub struct ColorULE(u8);

    unsafe impl kestrow::ule::ULE for ColorULE {
        #[inline]
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            for byte in bytes {
                if *byte < 1u8 || *byte > 3u8 {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                }
            }
            Ok(())
        }
    }

    impl kestrow::ule::AsULE for Color {
        type ULE = ColorULE;
        fn to_unaligned(self) -> Self::ULE {
            unsafe { ::core::mem::transmute(self) }
        }
        fn from_unaligned(other: Self::ULE) -> Self {
            unsafe { ::core::mem::transmute(other) }
        }
    }

    impl<'a> kestrow::maps::KestMapKV<'a> for Color {
        type Container = kestrow::KestRow<'a, Color>;
        type Slice = kestrow::KestSlice<Color>;
        type GetType = ColorULE;
        type OwnedType = Color;
    }
}

/// What `#[make_varule(LabelULE)]` emits for a struct with one unsized field, with
/// `#[kestrow::derive(Serialize, Deserialize, Debug, Hash)]`.
mod one_tail {
    use std::borrow::Cow; // the user's own import for the field type

    #[derive(
        Clone, Debug, PartialEq, Eq, PartialOrd, Ord, serde::Serialize, serde::Deserialize,
    )]
    pub struct Label<'a> {
        pub id: u32,
        #[serde(borrow)]
        pub name: Cow<'a, str>,
    }

    #[repr(C, packed)]
    #[allow(missing_docs)]
    pub struct LabelULE {
        pub id: <u32 as kestrow::ule::AsULE>::ULE,
        pub name: str,
    }

    unsafe impl<'a> kestrow::ule::EncodeAsVarULE<LabelULE> for Label<'a> {
        fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
            unreachable!("other two methods implemented")
        }
        fn encode_var_ule_len(&self) -> usize {
            ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>()
                + <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_len(&*self.name)
        }
        fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
            debug_assert_eq!(self.encode_var_ule_len(), dst.len());
            const ZERO: usize = 0;
            const SIZE_0: usize = ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            #[allow(clippy::indexing_slicing)]
            let out = &mut dst[ZERO..ZERO + SIZE_0];
            let unaligned = kestrow::ule::AsULE::to_unaligned(self.id);
            let unaligned_slice = &[unaligned];
            let src = <<u32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::slice_as_bytes(
                unaligned_slice,
            );
            out.copy_from_slice(src);
            #[allow(clippy::indexing_slicing)]
            let out = &mut dst[OFFSET_0..];
            <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_write(&*self.name, out)
        }
    }

    unsafe impl<'a> kestrow::ule::EncodeAsVarULE<LabelULE> for &'_ Label<'a> {
        fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
            unreachable!("other two methods implemented")
        }
        fn encode_var_ule_len(&self) -> usize {
            (**self).encode_var_ule_len()
        }
        fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
            (**self).encode_var_ule_write(dst)
        }
    }

    impl<'a> kestrow::__kestrow_internal_reexport::KestFrom<'a, LabelULE> for Label<'a> {
        fn kest_from(other: &'a LabelULE) -> Self {
            Self {
                id: <u32 as kestrow::ule::AsULE>::from_unaligned(other.id),
                name: <Cow<'a, str> as kestrow::__kestrow_internal_reexport::KestFrom<'a, str>>::kest_from(
                    &other.name,
                ),
            }
        }
    }

    impl<'a> From<&'a LabelULE> for Label<'a> {
        fn from(other: &'a LabelULE) -> Self {
            <Self as kestrow::__kestrow_internal_reexport::KestFrom<'a, LabelULE>>::kest_from(other)
        }
    }

    const __IMPL_VarULE_FOR_LabelULE_ULE_SIZE: usize =
        0 + ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>();

    unsafe impl kestrow::ule::VarULE for LabelULE {
        #[inline]
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            debug_assert_eq!(OFFSET_0, __IMPL_VarULE_FOR_LabelULE_ULE_SIZE);
            let Some(last_field_bytes) = bytes.get(OFFSET_0..) else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            const ZERO: usize = 0;
            const SIZE_0: usize = ::core::mem::size_of::<<u32 as kestrow::ule::AsULE>::ULE>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                <<u32 as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            }
            <str as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;
            Ok(())
        }
        #[inline]
        unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
            let unsized_bytes = bytes.get_unchecked(__IMPL_VarULE_FOR_LabelULE_ULE_SIZE..);
            let unsized_ref = <str as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
            let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
            let entire_struct_as_slice: *const [u8] =
                ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
            &*(entire_struct_as_slice as *const Self)
        }
    }

    impl core::cmp::PartialOrd for LabelULE {
        fn partial_cmp(&self, other: &Self) -> Option<core::cmp::Ordering> {
            Some(self.cmp(other))
        }
    }

    impl core::cmp::Ord for LabelULE {
        fn cmp(&self, other: &Self) -> core::cmp::Ordering {
            let this =
                <Label as kestrow::__kestrow_internal_reexport::KestFrom<LabelULE>>::kest_from(
                    self,
                );
            let other =
                <Label as kestrow::__kestrow_internal_reexport::KestFrom<LabelULE>>::kest_from(
                    other,
                );
            <Label as core::cmp::Ord>::cmp(&this, &other)
        }
    }

    impl core::cmp::PartialEq for LabelULE {
        fn eq(&self, other: &Self) -> bool {
            <Self as kestrow::ule::VarULE>::as_bytes(&self)
                == <Self as kestrow::ule::VarULE>::as_bytes(&other)
        }
    }

    impl core::cmp::Eq for LabelULE {}

    impl<'a> kestrow::maps::KestMapKV<'a> for LabelULE {
        type Container = kestrow::VarKestRow<'a, LabelULE>;
        type Slice = kestrow::VarKestSlice<LabelULE>;
        type GetType = LabelULE;
        type OwnedType = kestrow::__kestrow_internal_reexport::boxed::Box<LabelULE>;
    }

    #[cfg(feature = "serde")]
    impl kestrow::__kestrow_internal_reexport::serde::Serialize for LabelULE {
        fn serialize<S>(&self, serializer: S) -> Result<S::Ok, S::Error>
        where
            S: kestrow::__kestrow_internal_reexport::serde::Serializer,
        {
            if serializer.is_human_readable() {
                let this =
                    <Label as kestrow::__kestrow_internal_reexport::KestFrom<LabelULE>>::kest_from(
                        self,
                    );
                <Label as kestrow::__kestrow_internal_reexport::serde::Serialize>::serialize(
                    &this, serializer,
                )
            } else {
                serializer.serialize_bytes(kestrow::ule::VarULE::as_bytes(self))
            }
        }
    }

    #[cfg(feature = "serde")]
    impl<'de> kestrow::__kestrow_internal_reexport::serde::Deserialize<'de>
        for kestrow::__kestrow_internal_reexport::boxed::Box<LabelULE>
    {
        fn deserialize<D>(deserializer: D) -> Result<Self, D::Error>
        where
            D: kestrow::__kestrow_internal_reexport::serde::Deserializer<'de>,
        {
            if deserializer.is_human_readable() {
                let this = <Label as kestrow::__kestrow_internal_reexport::serde::Deserialize>::deserialize(deserializer)?;
                kestrow::ule::try_encode_varule_to_box(&this)
                    .map_err(kestrow::__kestrow_internal_reexport::serde::de::Error::custom)
            } else {
                let deserialized = <&LabelULE>::deserialize(deserializer)?;
                Ok(kestrow::ule::VarULE::to_boxed(deserialized))
            }
        }
    }

    #[cfg(feature = "serde")]
    impl<'a, 'de: 'a> kestrow::__kestrow_internal_reexport::serde::Deserialize<'de> for &'a LabelULE {
        fn deserialize<D>(deserializer: D) -> Result<Self, D::Error>
        where
            D: kestrow::__kestrow_internal_reexport::serde::Deserializer<'de>,
        {
            if !deserializer.is_human_readable() {
                let bytes = <&[u8]>::deserialize(deserializer)?;
                <LabelULE as kestrow::ule::VarULE>::parse_bytes(bytes)
                    .map_err(kestrow::__kestrow_internal_reexport::serde::de::Error::custom)
            } else {
                Err(
                    kestrow::__kestrow_internal_reexport::serde::de::Error::custom(
                        "&LabelULE can only deserialize in zero-copy ways",
                    ),
                )
            }
        }
    }

    impl core::fmt::Debug for LabelULE {
        fn fmt(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
            let this =
                <Label as kestrow::__kestrow_internal_reexport::KestFrom<LabelULE>>::kest_from(
                    self,
                );
            <Label as core::fmt::Debug>::fmt(&this, f)
        }
    }

    impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for LabelULE {
        type Owned = kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
        fn to_owned(&self) -> Self::Owned {
            kestrow::ule::encode_varule_to_box(self)
        }
    }

    #[allow(clippy::derive_hash_xor_eq)]
    impl core::hash::Hash for LabelULE {
        fn hash<H>(&self, state: &mut H)
        where
            H: core::hash::Hasher,
        {
            state.write(<LabelULE as kestrow::ule::VarULE>::as_bytes(&self));
        }
    }
}

/// What `#[make_varule(RecordULE)]` emits for a struct with several unsized fields
/// (a `MultiFieldsULE` tail with getters), with `#[kestrow::format(kestrow::vecs::Index32)]`
/// when `F` is that format.
mod many_tails {
    use std::borrow::Cow;

    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct Record<'a> {
        pub flag: bool,
        pub title: Cow<'a, str>,
        pub scores: kestrow::KestRow<'a, u32>,
        pub tags: kestrow::VarKestRow<'a, str>,
        pub raw: &'a [u8],
    }

    #[repr(C, packed)]
    #[allow(missing_docs)]
    pub struct RecordULE {
        pub flag: <bool as kestrow::ule::AsULE>::ULE,
        unsized_fields: kestrow::ule::MultiFieldsULE<4usize, kestrow::vecs::Index32>,
    }

    impl RecordULE {
        pub fn title<'a>(&'a self) -> &'a str {
            unsafe { self.unsized_fields.get_field::<str>(0usize) }
        }
        pub fn scores<'a>(&'a self) -> &'a kestrow::KestSlice<u32> {
            unsafe {
                self.unsized_fields
                    .get_field::<kestrow::KestSlice<u32>>(1usize)
            }
        }
        pub fn tags<'a>(&'a self) -> &'a kestrow::VarKestSlice<str> {
            unsafe {
                self.unsized_fields
                    .get_field::<kestrow::VarKestSlice<str>>(2usize)
            }
        }
        pub fn raw<'a>(&'a self) -> &'a [u8] {
            unsafe { self.unsized_fields.get_field::<[u8]>(3usize) }
        }
    }

    unsafe impl<'a> kestrow::ule::EncodeAsVarULE<RecordULE> for Record<'a> {
        fn encode_var_ule_as_slices<R>(&self, cb: impl FnOnce(&[&[u8]]) -> R) -> R {
            unreachable!("other two methods implemented")
        }
        fn encode_var_ule_len(&self) -> usize {
            ::core::mem::size_of::<<bool as kestrow::ule::AsULE>::ULE>()
                + kestrow::ule::MultiFieldsULE::<4usize, kestrow::vecs::Index32>::compute_encoded_len_for([
                    <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_len(&*self.title),
                    <kestrow::KestSlice<u32> as kestrow::ule::EncodeAsVarULE<kestrow::KestSlice<u32>>>::encode_var_ule_len(&*self.scores),
                    <kestrow::VarKestSlice<str> as kestrow::ule::EncodeAsVarULE<kestrow::VarKestSlice<str>>>::encode_var_ule_len(&*self.tags),
                    <[u8] as kestrow::ule::EncodeAsVarULE<[u8]>>::encode_var_ule_len(&*self.raw),
                ])
        }
        fn encode_var_ule_write(&self, mut dst: &mut [u8]) {
            debug_assert_eq!(self.encode_var_ule_len(), dst.len());
            const ZERO: usize = 0;
            const SIZE_0: usize = ::core::mem::size_of::<<bool as kestrow::ule::AsULE>::ULE>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            #[allow(clippy::indexing_slicing)]
            let out = &mut dst[ZERO..ZERO + SIZE_0];
            let unaligned = kestrow::ule::AsULE::to_unaligned(self.flag);
            let unaligned_slice = &[unaligned];
            let src = <<bool as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::slice_as_bytes(
                unaligned_slice,
            );
            out.copy_from_slice(src);
            #[allow(clippy::indexing_slicing)]
            let out = &mut dst[OFFSET_0..];
            let lengths = [
                <str as kestrow::ule::EncodeAsVarULE<str>>::encode_var_ule_len(&*self.title),
                <kestrow::KestSlice<u32> as kestrow::ule::EncodeAsVarULE<
                    kestrow::KestSlice<u32>,
                >>::encode_var_ule_len(&*self.scores),
                <kestrow::VarKestSlice<str> as kestrow::ule::EncodeAsVarULE<
                    kestrow::VarKestSlice<str>,
                >>::encode_var_ule_len(&*self.tags),
                <[u8] as kestrow::ule::EncodeAsVarULE<[u8]>>::encode_var_ule_len(&*self.raw),
            ];
            let mut multi = kestrow::ule::MultiFieldsULE::<4usize, kestrow::vecs::Index32>::new_from_lengths_partially_initialized(lengths, out);
            unsafe {
                multi.set_field_at::<str, str>(0usize, &*self.title);
                multi.set_field_at::<kestrow::KestSlice<u32>, kestrow::KestSlice<u32>>(
                    1usize,
                    &*self.scores,
                );
                multi.set_field_at::<kestrow::VarKestSlice<str>, kestrow::VarKestSlice<str>>(
                    2usize,
                    &*self.tags,
                );
                multi.set_field_at::<[u8], [u8]>(3usize, &*self.raw);
            }
        }
    }

    impl<'a> kestrow::__kestrow_internal_reexport::KestFrom<'a, RecordULE> for Record<'a> {
        fn kest_from(other: &'a RecordULE) -> Self {
            Self {
                flag: <bool as kestrow::ule::AsULE>::from_unaligned(other.flag),
                title: <Cow<'a, str> as kestrow::__kestrow_internal_reexport::KestFrom<'a, str>>::kest_from(&other.title()),
                scores: <kestrow::KestRow<'a, u32> as kestrow::__kestrow_internal_reexport::KestFrom<'a, kestrow::KestSlice<u32>>>::kest_from(&other.scores()),
                tags: <kestrow::VarKestRow<'a, str> as kestrow::__kestrow_internal_reexport::KestFrom<'a, kestrow::VarKestSlice<str>>>::kest_from(&other.tags()),
                raw: <&'a [u8] as kestrow::__kestrow_internal_reexport::KestFrom<'a, [u8]>>::kest_from(&other.raw()),
            }
        }
    }

    const __IMPL_VarULE_FOR_RecordULE_ULE_SIZE: usize =
        0 + ::core::mem::size_of::<<bool as kestrow::ule::AsULE>::ULE>();

    unsafe impl kestrow::ule::VarULE for RecordULE {
        #[inline]
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            debug_assert_eq!(OFFSET_0, __IMPL_VarULE_FOR_RecordULE_ULE_SIZE);
            let Some(last_field_bytes) = bytes.get(OFFSET_0..) else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            const ZERO: usize = 0;
            const SIZE_0: usize = ::core::mem::size_of::<<bool as kestrow::ule::AsULE>::ULE>();
            const OFFSET_0: usize = ZERO + SIZE_0;
            if let Some(bytes) = bytes.get(ZERO..ZERO + SIZE_0) {
                <<bool as kestrow::ule::AsULE>::ULE as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            }
            let multi =
                kestrow::ule::MultiFieldsULE::<4usize, kestrow::vecs::Index32>::parse_bytes(
                    last_field_bytes,
                )?;
            unsafe {
                multi.validate_field::<str>(0usize)?;
                multi.validate_field::<kestrow::KestSlice<u32>>(1usize)?;
                multi.validate_field::<kestrow::VarKestSlice<str>>(2usize)?;
                multi.validate_field::<[u8]>(3usize)?;
            }
            Ok(())
        }
        #[inline]
        unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
            let unsized_bytes = bytes.get_unchecked(__IMPL_VarULE_FOR_RecordULE_ULE_SIZE..);
            let unsized_ref = <kestrow::ule::MultiFieldsULE<4usize, kestrow::vecs::Index32> as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
            let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
            let entire_struct_as_slice: *const [u8] =
                ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
            &*(entire_struct_as_slice as *const Self)
        }
    }

    impl core::cmp::PartialEq for RecordULE {
        fn eq(&self, other: &Self) -> bool {
            <Self as kestrow::ule::VarULE>::as_bytes(&self)
                == <Self as kestrow::ule::VarULE>::as_bytes(&other)
        }
    }

    impl core::cmp::Eq for RecordULE {}

    impl kestrow::__kestrow_internal_reexport::borrow::ToOwned for RecordULE {
        type Owned = kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
        fn to_owned(&self) -> Self::Owned {
            kestrow::ule::encode_varule_to_box(self)
        }
    }
}

/// A tail of a fixed-size slice: its pointer metadata is an element count, not bytes.
mod slice_tail {
    #[repr(C, packed)]
    pub struct PairsULE {
        pub n: <u16 as kestrow::ule::AsULE>::ULE,
        pub values: kestrow::KestSlice<u32>,
    }

    unsafe impl kestrow::ule::VarULE for PairsULE {
        fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
            let Some(last_field_bytes) = bytes.get(2..) else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
            <kestrow::KestSlice<u32> as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;
            Ok(())
        }
        unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
            let unsized_bytes = bytes.get_unchecked(2..);
            let unsized_ref =
                <kestrow::KestSlice<u32> as kestrow::ule::VarULE>::from_bytes_unchecked(
                    unsized_bytes,
                );
            let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
            let entire_struct_as_slice: *const [u8] =
                ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
            &*(entire_struct_as_slice as *const Self)
        }
    }
}

mod common;

use fixed::{Color, Point, PointULE};
use kestrow::maps::KestMap;
use kestrow::ule::{encode_varule_to_box, AsULE, VarULE, ULE};
use kestrow::{KestRow, VarKestRow};
use many_tails::{Record, RecordULE};
use one_tail::{Label, LabelULE};
use std::borrow::Cow;

fn label(id: u32, name: &str) -> Label<'_> {
    Label {
        id,
        name: Cow::Borrowed(name),
    }
}

#[test]
fn fixed_size_companions_round_trip_through_rows() {
    let points = [
        Point { x: 7, c: 'z' },
        Point {
            x: 0x0102_0304,
            c: '€',
        },
    ];
    let row = KestRow::alloc_from_slice(&points);
    assert_eq!(
        row.as_bytes(),
        [7, 0, 0, 0, b'z', 0, 0, 4, 3, 2, 1, 0xAC, 0x20, 0]
    );
    let parsed = KestRow::<Point>::parse_bytes(row.as_bytes()).unwrap();
    assert_eq!(parsed.to_vec(), points);
    assert_eq!(
        format!("{:?}", points[0].to_unaligned()),
        "Point { x: 7, c: 'z' }"
    );

    // The third element's char is a surrogate: every chunk is validated.
    let mut bad = row.as_bytes().to_vec();
    bad.extend_from_slice(&[0, 0, 0, 0, 0x00, 0xD8, 0]);
    assert!(PointULE::parse_bytes_to_slice(&bad).is_err());

    assert!(<Color as AsULE>::ULE::validate_bytes(&[1, 2, 3]).is_ok());
    assert!(<Color as AsULE>::ULE::validate_bytes(&[0]).is_err());
    assert_eq!(
        KestRow::<Color>::parse_bytes(&[3, 1]).unwrap().to_vec(),
        [Color::Blue, Color::Red]
    );
}

#[test]
fn maps_of_fixed_size_keys_look_up_by_stored_form() {
    let map: KestMap<Point, Color> = KestMap::from_pairs([
        (Point { x: 5, c: 'a' }, Color::Green),
        (Point { x: 1, c: 'b' }, Color::Red),
        (Point { x: 5, c: 'a' }, Color::Blue), // a later duplicate wins
        (Point { x: 300, c: 'a' }, Color::Red),
    ]);
    assert_eq!(map.len(), 3);
    let key = Point { x: 5, c: 'a' }.to_unaligned();
    assert_eq!(map.get_owned(&key), Some(Color::Blue));
    assert!(map.get(&Point { x: 6, c: 'a' }.to_unaligned()).is_none());
    // Keys come out in the order of the user type, not of the stored bytes.
    let keys: Vec<Point> = map.keys().iter().collect();
    assert_eq!(keys.iter().map(|p| p.x).collect::<Vec<_>>(), [1, 5, 300]);

    let (keys, values) = map.into_parts();
    let key_bytes = keys.as_bytes().to_vec();
    let value_bytes = values.as_bytes().to_vec();
    let borrowed: KestMap<Point, Color> = KestMap::from_parts(
        KestRow::parse_bytes(&key_bytes).unwrap(),
        KestRow::parse_bytes(&value_bytes).unwrap(),
    )
    .unwrap();
    assert_eq!(borrowed.get_owned(&key), Some(Color::Blue));

    // Unsorted keys or unequal lengths are refused.
    let unsorted = KestRow::alloc_from_slice(&[Point { x: 2, c: 'a' }, Point { x: 1, c: 'a' }]);
    assert!(KestMap::<Point, Color>::from_parts(
        unsorted,
        KestRow::alloc_from_slice(&[Color::Red, Color::Red])
    )
    .is_err());
    assert!(
        KestMap::<u32, Color>::from_parts(KestRow::alloc_from_slice(&[1]), KestRow::new()).is_err()
    );
}

#[test]
fn a_single_tail_companion_encodes_validates_and_borrows_back() {
    let value = label(0x0A0B, "naïve");
    let boxed: Box<LabelULE> = encode_varule_to_box(&value);
    let bytes = boxed.as_bytes();
    assert_eq!(&bytes[..4], [0x0B, 0x0A, 0, 0]);
    assert_eq!(&bytes[4..], "naïve".as_bytes());
    assert_eq!(core::mem::size_of_val(&*boxed), bytes.len());

    let parsed = LabelULE::parse_bytes(bytes).unwrap();
    let back = Label::from(parsed);
    assert_eq!(back, value);
    assert!(
        matches!(back.name, Cow::Borrowed(_)),
        "the string is borrowed, not copied"
    );
    assert_eq!(format!("{parsed:?}"), format!("{value:?}"));

    let owned: Box<LabelULE> = parsed.to_owned();
    assert_eq!(&*owned, parsed);
    assert_eq!(&*VarULE::to_boxed(parsed), parsed);

    assert!(
        LabelULE::parse_bytes(&bytes[..3]).is_err(),
        "shorter than the prefix"
    );
    assert!(
        LabelULE::parse_bytes(&[0, 0, 0, 0, 0xFF]).is_err(),
        "tail is not UTF-8"
    );
    assert!(LabelULE::parse_bytes(&[1, 0, 0, 0]).is_ok(), "empty tail");
}

#[test]
fn a_multi_field_companion_round_trips_every_field() {
    let tags = VarKestRow::<str>::from(&["red", "", "blue"]);
    let value = Record {
        flag: true,
        title: Cow::Borrowed("title"),
        scores: KestRow::alloc_from_slice(&[1, 2, 0xFFFF_FFFF]),
        tags,
        raw: &[9, 8, 7],
    };
    let boxed: Box<RecordULE> = encode_varule_to_box(&value);
    let parsed = RecordULE::parse_bytes(boxed.as_bytes()).unwrap();
    assert_eq!(parsed.title(), "title");
    assert_eq!(parsed.scores().to_vec(), [1, 2, 0xFFFF_FFFF]);
    assert_eq!(
        parsed.tags().iter().collect::<Vec<_>>(),
        ["red", "", "blue"]
    );
    assert_eq!(parsed.raw(), [9, 8, 7]);
    let back = <Record as kestrow::KestFrom<RecordULE>>::kest_from(parsed);
    assert_eq!(back, value);
    assert!(&*parsed.to_owned() == parsed);

    // Every single-byte change of a valid encoding is either rejected or reads back
    // without panicking and re-encodes to the same bytes.
    let good = boxed.as_bytes().to_vec();
    for i in 0..good.len() {
        for b in [0u8, 1, 2, 3, 0x7F, 0x80, 0xFF] {
            let mut bytes = good.clone();
            bytes[i] = b;
            if let Ok(parsed) = RecordULE::parse_bytes(&bytes) {
                let value = <Record as kestrow::KestFrom<RecordULE>>::kest_from(parsed);
                let again: Box<RecordULE> = encode_varule_to_box(&value);
                assert_eq!(again.as_bytes(), &bytes[..]);
            }
        }
    }
    // Cutting into the index (one flag byte, three four-byte starts) is rejected.
    for len in 0..13 {
        assert!(RecordULE::parse_bytes(&good[..len]).is_err(), "{len} bytes");
    }
}

#[test]
fn a_slice_tail_keeps_its_element_count_as_metadata() {
    let bytes = [3, 0, 1, 0, 0, 0, 2, 0, 0, 0];
    let pairs = slice_tail::PairsULE::parse_bytes(&bytes).unwrap();
    assert_eq!(pairs.values.to_vec(), [1, 2]);
    assert_eq!(pairs.as_bytes(), bytes);
    assert!(slice_tail::PairsULE::parse_bytes(&bytes[..9]).is_err());
}

#[test]
fn maps_of_variable_size_values_use_var_kest_rows() {
    let map: KestMap<u32, LabelULE> = KestMap::from_pairs([
        (30u32, label(3, "three")),
        (10, label(1, "one")),
        (20, label(2, "")),
    ]);
    assert_eq!(
        map.get(&20u32.to_unaligned()).map(Label::from),
        Some(label(2, ""))
    );
    let owned: Option<Box<LabelULE>> = map.get_owned(&10u32.to_unaligned());
    assert_eq!(owned.as_deref().map(Label::from), Some(label(1, "one")));
    let values: &kestrow::VarKestSlice<LabelULE> = map.values();
    assert_eq!(values.len(), 3);
    assert_eq!(values.get(2).map(|l| Label::from(l).id), Some(3));

    let by_name: KestMap<str, u8> = KestMap::from_pairs([("b", 2u8), ("a", 1), ("c", 3)]);
    assert_eq!(by_name.get("a").copied(), Some(1));
    assert_eq!(by_name.get("d"), None);
    assert_eq!(format!("{by_name:?}"), r#"{"a": 1, "b": 2, "c": 3}"#);
}

#[test]
fn a_map_of_thousands_of_variable_size_values_needs_a_wider_container() {
    let names: Vec<String> = (0..4000).map(|i| format!("label number {i}")).collect();
    let pairs = || (0u32..).zip(names.iter().map(|n| label(7, n)));
    // The container that the generated `KestMapKV` names has a 16-bit index.
    let error = KestMap::<u32, LabelULE>::try_from_pairs(pairs()).unwrap_err();
    assert_eq!(error.count(), Some(4000));
    type Wide<'a> = KestMap<
        'a,
        u32,
        LabelULE,
        KestRow<'a, u32>,
        VarKestRow<'a, LabelULE, kestrow::vecs::Index32>,
    >;
    let map = Wide::try_from_pairs(pairs()).unwrap();
    let found = map.get(&3999u32.to_unaligned()).map(Label::from);
    assert_eq!(found, Some(label(7, &names[3999])));
}

#[cfg(feature = "serde")]
#[test]
fn serde_uses_bytes_for_binary_formats_and_the_user_type_for_text() {
    let value = label(5, "five");
    let boxed: Box<LabelULE> = encode_varule_to_box(&value);

    let json = serde_json::to_string(&*boxed).unwrap();
    assert_eq!(json, serde_json::to_string(&value).unwrap());
    let from_json: Box<LabelULE> = serde_json::from_str(&json).unwrap();
    assert_eq!(from_json, boxed);
    let err = serde_json::from_str::<&LabelULE>(&json).unwrap_err();
    assert!(err
        .to_string()
        .contains("&LabelULE can only deserialize in zero-copy ways"));

    let bin = bincode::serialize(&*boxed).unwrap();
    let borrowed: &LabelULE = bincode::deserialize(&bin).unwrap();
    assert_eq!(borrowed, &*boxed);
    let from_bin: Box<LabelULE> = bincode::deserialize(&bin).unwrap();
    assert_eq!(from_bin, boxed);

    // Invalid bytes are reported through the format's error: here the tail's own.
    let bad = bincode::serialize(&[0u8, 0, 0, 0, 0xFF][..]).unwrap();
    let err = bincode::deserialize::<&LabelULE>(&bad).unwrap_err();
    assert_eq!(err.to_string(), "could not parse bytes as type str");
}

#[test]
fn hash_and_equality_follow_the_bytes() {
    use std::collections::hash_map::DefaultHasher;
    use std::hash::{Hash, Hasher};
    fn hash<T: Hash + ?Sized>(t: &T) -> u64 {
        let mut h = DefaultHasher::new();
        t.hash(&mut h);
        h.finish()
    }
    let a: Box<LabelULE> = encode_varule_to_box(&label(1, "x"));
    let b: Box<LabelULE> = encode_varule_to_box(&label(1, "x"));
    let c: Box<LabelULE> = encode_varule_to_box(&label(2, "x"));
    assert_eq!(a, b);
    assert_eq!(hash(&*a), hash(&*b));
    assert_ne!(a, c);
    assert!(*a < *c);
    let p = Point { x: 1, c: 'q' }.to_unaligned();
    assert_eq!(hash(&p), hash(&Point { x: 1, c: 'q' }.to_unaligned()));
}
