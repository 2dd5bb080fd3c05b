// Map fields: the standard library's maps have no stored form, and a `KestMap` takes
// a lifetime and its key and value types. Each is the struct's one error, even where
// the struct's own derives could not compile the field.

// The structs are removed with their errors, and with them the uses of these.
#![allow(unused_imports)]

use kestrow::maps::KestMap;
use std::borrow::Cow;
use std::collections::HashMap;

#[kestrow_derive::make_varule(TagsULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Tags<'a> {
    pub name: Cow<'a, str>,
    pub counts: HashMap<String, u32>,
}

#[kestrow_derive::make_varule(IndexULE)]
pub struct Index {
    pub by_id: std::collections::BTreeMap<u32, String>,
}

#[kestrow_derive::make_varule(NoLifetimeULE)]
pub struct NoLifetime<'a> {
    pub name: Cow<'a, str>,
    pub by_id: KestMap<u32, str>,
}

fn main() {}
