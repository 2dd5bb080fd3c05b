// The types of both sides, each side naming its own runtime `kestrow`: this
// tree's in `kestrow_fuzz::now`, the earlier revision's in the crate
// `kestrow-fuzz-before`, whose dependency of that name is the earlier runtime
// (generated code names it by its absolute path, which a module cannot stand
// in for).
// `$lazy` is `Lazy` where the macros write lazy views (the earlier revision's
// need not know the word).
macro_rules! generated_types {
    ($($lazy:ident)?) => {
        #[kestrow_derive::make_ule(LevelULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        #[repr(u8)]
        pub enum Level {
            Trace = 0,
            Debug = 1,
            Info = 2,
            Warn = 3,
            Error = 4,
        }

        #[kestrow_derive::make_ule(CheckedULE)]
        #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Checked {
            pub id: u32,
            pub flag: bool,
            pub letter: char,
            pub level: Level,
            pub delta: i16,
        }

        /// Two unsized fields behind the default 16-bit field index.
        #[kestrow_derive::make_varule(RecordULE)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        #[kestrow::derive($($lazy)?)]
        pub struct Record<'a> {
            pub id: u32,
            pub name: Cow<'a, str>,
            pub scores: KestRow<'a, u32>,
        }

        /// Three unsized fields, one a list, behind a 32-bit field index.
        #[kestrow_derive::make_varule(WideULE)]
        #[kestrow::format(kestrow::vecs::Index32)]
        #[kestrow::derive($($lazy)?)]
        #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
        pub struct Wide<'a> {
            pub flag: bool,
            pub letters: KestRow<'a, char>,
            pub tags: VarKestRow<'a, str>,
            pub raw: Cow<'a, [u8]>,
        }
    };
}
