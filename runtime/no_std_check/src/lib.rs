//! A `no_std` library with `alloc`, as an embedded user would write it: types made by the
//! macros, encoded, validated and read back through the runtime. It only has to build for
//! a target that has no `std`.

#![no_std]

extern crate alloc;

use alloc::borrow::Cow;
use alloc::boxed::Box;
use alloc::vec::Vec;
use kestrow::maps::KestMap;
use kestrow::ule::{encode_varule_to_box, try_encode_varule_to_box, AsULE, VarULE};
use kestrow::vecs::IndexOverflow;
use kestrow::{KestRow, VarKestRow};

#[kestrow_derive::make_ule(SampleULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[kestrow::derive(Debug)]
pub struct Sample {
    pub at: u32,
    pub value: i16,
    pub valid: bool,
}

#[kestrow_derive::make_ule(UnitULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[repr(u8)]
pub enum Unit {
    Celsius = 0,
    Pascal = 1,
}

#[kestrow_derive::make_varule(SensorULE)]
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Sensor<'a> {
    pub id: u32,
    pub unit: Unit,
    pub name: Cow<'a, str>,
    pub samples: KestRow<'a, Sample>,
    pub tags: VarKestRow<'a, str>,
}

/// Encodes a sensor, or says why it cannot be encoded.
pub fn encode(sensor: &Sensor<'_>) -> Result<Box<SensorULE>, IndexOverflow> {
    try_encode_varule_to_box(sensor)
}

/// Validates `bytes` and reads the sum of the sensor's sample values in place.
pub fn sum_of_samples(bytes: &[u8]) -> Option<i64> {
    let sensor = SensorULE::parse_bytes(bytes).ok()?;
    Some(sensor.samples().iter().map(|s| i64::from(s.value)).sum())
}

/// Round trip through the companion type and a map keyed by id.
pub fn round_trip(sensors: &[Sensor<'_>]) -> Vec<u32> {
    let boxed: Vec<Box<SensorULE>> = sensors.iter().map(encode_varule_to_box).collect();
    let by_id: KestMap<u32, SensorULE> =
        KestMap::from_pairs(boxed.iter().map(|b| (b.id.get(), &**b)));
    let mut ids = Vec::new();
    for sensor in sensors {
        if let Some(found) = by_id.get(&sensor.id) {
            let back = Sensor::from(found);
            ids.push(<u32 as AsULE>::from_unaligned(found.id) + back.tags.len() as u32);
        }
    }
    ids
}
