//! The Rust examples of the repository's README and of the runtime's README,
//! compiled and run as doc tests, with `kestrow` as the only dependency of the
//! macros, as a user writes them.

#[cfg(doctest)]
#[doc = include_str!("../../README.md")]
pub struct Guide;

#[cfg(doctest)]
#[doc = include_str!("../../runtime/README.md")]
pub struct RuntimeReadme;
