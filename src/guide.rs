//! The READMEs' examples, compiled and run as doc tests.

#[doc = include_str!("../README.md")]
pub struct Guide;

#[doc = include_str!("../runtime/README.md")]
pub struct RuntimeReadme;
