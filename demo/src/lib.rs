//! The demo's data model, its data set and its file, for the demo program and for
//! the programs that read its files from other languages.

pub mod dataset;
pub mod storage;
pub mod types;
