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
unsafe impl ::kestrow::ule::ULE for Pair {
    const ANY_BYTES_VALID: ::core::primitive::bool = <(<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE, <u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE,) as ::kestrow::__kestrow_internal_reexport::Fields>::ANY_BYTES_VALID;
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        ::kestrow::__kestrow_internal_reexport::records::<Self, (<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE, <u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes)
    }
    fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
        ::kestrow::__kestrow_internal_reexport::locate_record::<Self, (<u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE, <u8 as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes, at, &["a", "b",])
    }
}

#[derive(Copy, Clone)]  #[repr(transparent)]  pub struct Flag(pub bool);
unsafe impl ::kestrow::ule::ULE for Flag {
    const ANY_BYTES_VALID: ::core::primitive::bool = <(<bool as ::kestrow::__kestrow_internal_reexport::Field>::ULE,) as ::kestrow::__kestrow_internal_reexport::Fields>::ANY_BYTES_VALID;
    #[inline]
    fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
        ::kestrow::__kestrow_internal_reexport::records::<Self, (<bool as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes)
    }
    fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
        ::kestrow::__kestrow_internal_reexport::locate_record::<Self, (<bool as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes, at, &["0",])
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
    impl ::kestrow::ule::AsULE for Point {
        type ULE = PointULE;
        fn to_unaligned(self) -> Self::ULE {
            PointULE {
                x: <i32 as ::kestrow::ule::AsULE>::to_unaligned(self.x),
                y: <i32 as ::kestrow::ule::AsULE>::to_unaligned(self.y)
            }
        }
        fn from_unaligned(unaligned: Self::ULE) -> Self {
            Self {
                x: <i32 as ::kestrow::ule::AsULE>::from_unaligned(unaligned.x),
                y: <i32 as ::kestrow::ule::AsULE>::from_unaligned(unaligned.y)
            }
        }
    }
    #[repr(C, packed)]
    ///[`ULE`](kestrow::ule::ULE) type for [`Point`]
    #[allow(missing_docs)]
    pub struct PointULE {
        pub x: <i32 as ::kestrow::ule::AsULE>::ULE,
        pub y: <i32 as ::kestrow::ule::AsULE>::ULE
    }
    impl ::core::marker::Copy for PointULE {}
    impl ::core::clone::Clone for PointULE {
        #[inline]
        fn clone(&self) -> Self { *self }
    }
    impl ::core::cmp::PartialEq for PointULE {
        #[inline]
        fn eq(&self, other: &Self) -> ::core::primitive::bool {
            ::kestrow::__kestrow_internal_reexport::ule_eq(self, other)
        }
    }
    impl ::core::cmp::Eq for PointULE {}
    unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for PointULE {
        type Fields = (<i32 as ::kestrow::ule::AsULE>::ULE, <i32 as ::kestrow::ule::AsULE>::ULE,);
        const NAMES: &'static [&'static ::core::primitive::str] = &["x", "y",];
    }
    impl ::core::cmp::PartialOrd for PointULE {
        fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
            ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
        }
    }
    impl ::core::cmp::Ord for PointULE {
        fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
            ::kestrow::__kestrow_internal_reexport::cmp_ule::<Point>(*self, *other)
        }
    }
    #[allow(clippy::derived_hash_with_manual_eq)]
    impl ::core::hash::Hash for PointULE {
        fn hash<__H>(&self, state: &mut __H) where __H: ::core::hash::Hasher {
            ::core::hash::Hasher::write(state, <Self as ::kestrow::ule::ULE>::slice_as_bytes(&[*self]));
        }
    }
    impl ::core::fmt::Debug for PointULE {
        fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
            let this = <Point as ::kestrow::ule::AsULE>::from_unaligned(*self);
            <Point as ::core::fmt::Debug>::fmt(&this, f)
        }
    }
    impl<'a> ::kestrow::maps::KestMapKV<'a> for Point {
        type Container = ::kestrow::KestRow<'a, Point>;
        type Slice = ::kestrow::KestSlice<Point>;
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
    #[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]
    #[derive(::core::cmp::Ord, ::core::cmp::PartialOrd)]
    ///[`ULE`](kestrow::ule::ULE) type for [`Kind`]
    pub struct KindULE(::kestrow::ule::Discriminant<Kind>);
    unsafe impl ::kestrow::ule::ULE for KindULE {
        const ANY_BYTES_VALID: ::core::primitive::bool = false;
        #[inline]
        fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
            let valid = match *bytes {
                [byte] => (0u8 ..= 2u8).contains(&byte),
                _ => ::kestrow::__kestrow_internal_reexport::bytes_in_range(bytes, 0u8, 2u8),
            };
            if valid { ::core::result::Result::Ok(()) } else {
                ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>())
            }
        }
        fn locate_fault(bytes: &[::core::primitive::u8], _: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
            ::kestrow::ule::not_a_discriminant(bytes, "Kind")
        }
    }
    impl ::kestrow::ule::AsULE for Kind {
        type ULE = KindULE;
        #[inline]
        fn to_unaligned(self) -> Self::ULE {
            KindULE(unsafe { ::kestrow::ule::Discriminant::new_unchecked(self as ::core::primitive::u8) })
        }
        #[inline]
        fn from_unaligned(other: Self::ULE) -> Self {
            unsafe {
                ::core::mem::transmute::<::core::primitive::u8, Self>(other.0.get())
            }
        }
    }
    impl Kind {
        /// Attempt to construct the value from its corresponding integer,
        /// returning `None` if not possible
        #[allow(dead_code)]
        pub(crate) fn new_from_u8(value: ::core::primitive::u8) -> ::core::option::Option<Self> {
            match value {
                0u8 => ::core::option::Option::Some(unsafe { ::core::mem::transmute::<::core::primitive::u8, Self>(value) }),
                1u8 => ::core::option::Option::Some(unsafe { ::core::mem::transmute::<::core::primitive::u8, Self>(value) }),
                2u8 => ::core::option::Option::Some(unsafe { ::core::mem::transmute::<::core::primitive::u8, Self>(value) }),
                #[allow(unreachable_patterns)]
                _ => ::core::option::Option::None,
            }
        }
    }
    impl<'a> ::kestrow::maps::KestMapKV<'a> for Kind {
        type Container = ::kestrow::KestRow<'a, Kind>;
        type Slice = ::kestrow::KestSlice<Kind>;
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
        const _: () = {
            let _: ::core::marker::PhantomData<<super::Kind as ::kestrow::ule::AsULE>::ULE>;
        };
        #[repr(C, packed)]
        ///[`VarULE`](kestrow::ule::VarULE) type for [`Record`]. See [`Record`] for documentation.
        #[allow(missing_docs)]
        pub struct RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            pub id: <u32 as ::kestrow::ule::AsULE>::ULE,
            pub kind: <super::Kind as ::kestrow::ule::AsULE>::ULE,
            unsized_fields: ::kestrow::ule::MultiFieldsULE::<2usize, ::kestrow::vecs::Index16>
        }
        impl RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            ///Access the VarULE type behind the unsized `name` field
            pub fn name<'a>(&'a self) -> &'a str {
                unsafe { self.unsized_fields.get_field::<str>(0usize) }
            }
            ///Access the VarULE type behind the unsized `tags` field
            pub fn tags<'a>(&'a self) -> &'a::kestrow::VarKestSlice<str> {
                unsafe {
                    self.unsized_fields.get_field::< ::kestrow::VarKestSlice<str> >(1usize)
                }
            }
        }
        unsafe impl<'a> ::kestrow::ule::EncodeAsVarULE<RecordULE> for Record<'a> where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
                ::kestrow::__kestrow_internal_reexport::slices_unused()
            }
            fn encode_var_ule_len(&self) -> ::core::primitive::usize {
                let value_2: &str = &*self.name;
                let value_3: & ::kestrow::VarKestSlice<str> = &*self.tags;
                ::kestrow::__kestrow_internal_reexport::var_record_len::<RecordULE, _>(&(value_2, value_3,))
            }
            fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
                let value_2: &str = &*self.name;
                let value_3: & ::kestrow::VarKestSlice<str> = &*self.tags;
                ::kestrow::__kestrow_internal_reexport::write_var_record::<RecordULE, _>(dst, (::kestrow::ule::AsULE::to_unaligned(self.id), ::kestrow::ule::AsULE::to_unaligned(self.kind),), &(value_2, value_3,))
            }
        }
        unsafe impl<'a> ::kestrow::ule::EncodeAsVarULE<RecordULE> for &'_ Record<'a> where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn encode_var_ule_as_slices<R>(&self, _cb: impl ::core::ops::FnOnce(&[&[::core::primitive::u8]]) -> R) -> R {
                ::kestrow::__kestrow_internal_reexport::slices_unused()
            }
            fn encode_var_ule_len(&self) -> ::core::primitive::usize {
                <Record<'a> as ::kestrow::ule::EncodeAsVarULE<RecordULE> >::encode_var_ule_len(*self)
            }
            fn encode_var_ule_write(&self, dst: &mut [::core::primitive::u8]) {
                <Record<'a> as ::kestrow::ule::EncodeAsVarULE<RecordULE> >::encode_var_ule_write(*self, dst)
            }
        }
        impl<'a> ::kestrow::__kestrow_internal_reexport::KestFrom<'a, RecordULE> for Record<'a> where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn kest_from(other: &'a RecordULE) -> Self {
                Self {
                    id: <u32 as ::kestrow::ule::AsULE>::from_unaligned(other.id),
                    kind: <super::Kind as ::kestrow::ule::AsULE>::from_unaligned(other.kind),
                    name: <Cow<'a, str> as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, str>>::kest_from(&other.name()),
                    tags: <VarKestRow<'a, str> as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, ::kestrow::VarKestSlice<str> >>::kest_from(&other.tags())
                }
            }
        }
        impl<'a> ::core::convert::From<&'a RecordULE> for Record<'a> where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn from(other: &'a RecordULE) -> Self {
                <Self as ::kestrow::__kestrow_internal_reexport::KestFrom<'a, RecordULE>>::kest_from(other)
            }
        }
        unsafe impl ::kestrow::__kestrow_internal_reexport::VarRecord for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            type Fixed = (<u32 as ::kestrow::ule::AsULE>::ULE, <super::Kind as ::kestrow::ule::AsULE>::ULE,);
            type Tail = ::kestrow::__kestrow_internal_reexport::InFields< ::kestrow::ule::MultiFieldsULE::<2usize, ::kestrow::vecs::Index16>, fn(&str, & ::kestrow::VarKestSlice<str>,)>;
            const NAMES: &'static [&'static ::core::primitive::str] = &["id", "kind", "name", "tags",];
        }
        unsafe impl ::kestrow::ule::VarULE for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                ::kestrow::__kestrow_internal_reexport::var_record::<Self>(bytes)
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
        #[allow(dead_code, missing_docs)]
        const _: () = {
            #[derive(Clone, Copy)]
            pub struct __KestrowLazy<'a>(::kestrow::ule::LazyFields<'a, RecordULE, 2usize, ::kestrow::vecs::Index16>) where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE,
            ;
            impl<'a> ::core::ops::Deref for __KestrowLazy <'a > where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE,
            {
                type Target = ::kestrow::ule::LazyFields<'a, RecordULE, 2usize, ::kestrow::vecs::Index16>;
                fn deref(&self) -> &Self::Target { &self.0 }
            }
            impl<'a> __KestrowLazy <'a > where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE,
            {
                pub fn id(&self) -> ::kestrow::ule::LazyFixed<'a, u32> {
                    self.0.fixed(::core::mem::offset_of!(RecordULE, id))
                }
                pub fn kind(&self) -> ::kestrow::ule::LazyFixed<'a, super::Kind> {
                    self.0.fixed(::core::mem::offset_of!(RecordULE, kind))
                }
                pub fn name(&self) -> ::kestrow::ule::LazyRead<&'a str> { self.0.field(0usize) }
                pub fn tags(&self) -> ::kestrow::ule::LazyRead< ::kestrow::vecs::LazyVarKestSlice<'a, str> > { self.0.field(1usize) }
            }
            impl ::kestrow::ule::OpenLazy for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE,
            {
                type Lazy<'a> = __KestrowLazy <'a >;
                fn open_lazy(bytes: &[::core::primitive::u8]) -> ::kestrow::ule::LazyRead<__KestrowLazy <'_>> {
                    ::kestrow::ule::LazyFields::open(bytes, 0 + ::core::mem::size_of::<<u32 as ::kestrow::ule::AsULE>::ULE>() + ::core::mem::size_of::<<super::Kind as ::kestrow::ule::AsULE>::ULE>()).map(__KestrowLazy)
                }
            }
        };
        impl ::core::cmp::PartialOrd for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn partial_cmp(&self, other: &Self) -> ::core::option::Option<::core::cmp::Ordering> {
                ::core::option::Option::Some(<Self as ::core::cmp::Ord>::cmp(self, other))
            }
        }
        impl ::core::cmp::Ord for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn cmp(&self, other: &Self) -> ::core::cmp::Ordering {
                ::kestrow::__kestrow_internal_reexport::cmp_varule::<Record<'_>, Self>(self, other)
            }
        }
        impl ::core::cmp::PartialEq for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn eq(&self, other: &Self) -> ::core::primitive::bool {
                <Self as ::kestrow::ule::VarULE>::as_bytes(self) == <Self as ::kestrow::ule::VarULE>::as_bytes(other)
            }
        }
        impl ::core::cmp::Eq for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {}
        impl<'a> ::kestrow::maps::KestMapKV<'a> for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            type Container = ::kestrow::VarKestRow<'a, RecordULE>;
            type Slice = ::kestrow::VarKestSlice<RecordULE>;
            type GetType = RecordULE;
            type OwnedType = ::kestrow::__kestrow_internal_reexport::boxed::Box<RecordULE>;
        }
        impl ::core::fmt::Debug for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
                let this = <Record<'_> as ::kestrow::__kestrow_internal_reexport::KestFrom<'_, RecordULE>>::kest_from(self);
                <Record<'_> as ::core::fmt::Debug>::fmt(&this, f)
            }
        }
        impl ::kestrow::__kestrow_internal_reexport::borrow::ToOwned for RecordULE where for<'__kestrow> super::Kind: ::kestrow::ule::AsULE, {
            type Owned = ::kestrow::__kestrow_internal_reexport::boxed::Box<Self>;
            fn to_owned(&self) -> Self::Owned { ::kestrow::ule::encode_varule_to_box(self) }
        }

        /// A length prefix and the bytes after it.
        #[repr(C, packed)]
        pub struct Blob {
            pub len: <u16 as kestrow::ule::AsULE>::ULE,
            pub bytes: [u8],
        }
        unsafe impl ::kestrow::ule::VarULE for Blob {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                let last_field_bytes = ::kestrow::__kestrow_internal_reexport::prefix::<Self, (< <u16 as kestrow::ule::AsULE>::ULE as ::kestrow::__kestrow_internal_reexport::Field>::ULE,)>(bytes)?;
                <[u8] as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[::core::primitive::u8]) -> &Self {
                let __kestrow_prefix_size = <(< <u16 as kestrow::ule::AsULE>::ULE as ::kestrow::__kestrow_internal_reexport::Field>::ULE,) as ::kestrow::__kestrow_internal_reexport::Fields>::SIZE;
                let unsized_bytes = unsafe { bytes.get_unchecked(__kestrow_prefix_size..) };
                let unsized_ref = unsafe {
                    <[u8] as ::kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes)
                };
                let unsized_ptr = unsized_ref as *const [u8] as *const [::core::primitive::u8];
                let entire_struct = ::core::ptr::slice_from_raw_parts(bytes.as_ptr(), unsized_ptr.len()) as *const Self;
                unsafe { &*entire_struct }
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
