//! Reading a validated slice of enums through their companion: the
//! companion the macro writes (a `Discriminant` made only by validation)
//! against a companion holding a plain `u8`, converted the same way.

use criterion::{black_box, criterion_group, criterion_main, Criterion};
use kestrow::ule::{AsULE, ULE};

#[kestrow_derive::make_ule(ShadeULE)]
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[repr(u8)]
pub enum Shade {
    Black = 0,
    Dark = 1,
    Mid = 2,
    Light = 3,
    White = 4,
}

/// The same enum with a companion that stores a bare byte.
#[derive(Copy, Clone, Debug, PartialEq, Eq)]
#[repr(u8)]
pub enum PlainShade {
    Black = 0,
    Dark = 1,
    Mid = 2,
    Light = 3,
    White = 4,
}

#[repr(transparent)]
#[derive(Copy, Clone, PartialEq, Eq)]
pub struct PlainShadeULE(u8);

unsafe impl ULE for PlainShadeULE {
    #[inline]
    fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
        for byte in bytes {
            if *byte > 4 {
                return Err(kestrow::ule::UleError::parse::<Self>());
            }
        }
        Ok(())
    }
}

impl AsULE for PlainShade {
    type ULE = PlainShadeULE;
    #[inline]
    fn to_unaligned(self) -> PlainShadeULE {
        PlainShadeULE(self as u8)
    }
    #[inline]
    fn from_unaligned(other: PlainShadeULE) -> Self {
        // Sound only because nothing but the validator makes these.
        unsafe { core::mem::transmute::<u8, Self>(other.0) }
    }
}

fn bytes(n: usize) -> Vec<u8> {
    let mut x = 0x2545_F491_4F6C_DD1Du64;
    (0..n)
        .map(|_| {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            (x % 5) as u8
        })
        .collect()
}

fn enum_read(c: &mut Criterion) {
    let data = bytes(64 * 1024);
    let mut group = c.benchmark_group("enum_read_64k");
    group.bench_function("discriminant_companion", |b| {
        b.iter(|| {
            let slice = ShadeULE::parse_bytes_to_slice(black_box(&data)).unwrap();
            slice
                .iter()
                .map(|u| Shade::from_unaligned(*u) as usize)
                .sum::<usize>()
        })
    });
    group.bench_function("plain_byte_companion", |b| {
        b.iter(|| {
            let slice = PlainShadeULE::parse_bytes_to_slice(black_box(&data)).unwrap();
            slice
                .iter()
                .map(|u| PlainShade::from_unaligned(*u) as usize)
                .sum::<usize>()
        })
    });
    // Reading alone, on slices validated once.
    let shades = ShadeULE::parse_bytes_to_slice(&data).unwrap();
    let plain = PlainShadeULE::parse_bytes_to_slice(&data).unwrap();
    group.bench_function("discriminant_companion_read_only", |b| {
        b.iter(|| {
            black_box(shades)
                .iter()
                .filter(|u| Shade::from_unaligned(**u) == Shade::Light)
                .count()
        })
    });
    group.bench_function("plain_byte_companion_read_only", |b| {
        b.iter(|| {
            black_box(plain)
                .iter()
                .filter(|u| PlainShade::from_unaligned(**u) == PlainShade::Light)
                .count()
        })
    });
    group.finish();
}

criterion_group!(benches, enum_read);
criterion_main!(benches);
