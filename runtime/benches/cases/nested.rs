//! Records whose list elements nest companions: `{id: u32, name: 4-16 letters, nodes:
//! 0-8 Node}` under `make_varule` in a `VarKestSlice<_, Index32>`, where `Node` is
//! `{id: u32, left: Leaf, right: Leaf, flag: bool}` under `make_ule` (21 bytes) and
//! `Leaf` is `{a: u8, b: u16, c: u32, d: bool}` (8 bytes), against rkyv's archived `Vec`
//! of the same structs (checked with bytecheck, 32-byte nodes).
//!
//! Passes: `validate` (bytes to a checked view) and `read` (the sum of every field of
//! every node). The figures count records; a record holds 4 nodes on average.

use super::{black_box, Rng, Runner};

pub mod k {
    // The companions' comparisons of their fields are written out in full.
    #![allow(clippy::manual_range_contains)]
    use kestrow::KestRow;
    use std::borrow::Cow;

    #[kestrow_derive::make_ule(LeafULE)]
    #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Leaf {
        pub a: u8,
        pub b: u16,
        pub c: u32,
        pub d: bool,
    }

    #[kestrow_derive::make_ule(NodeULE)]
    #[derive(Copy, Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Node {
        pub id: u32,
        pub left: Leaf,
        pub right: Leaf,
        pub flag: bool,
    }

    #[kestrow_derive::make_varule(RecordULE)]
    #[derive(Clone, PartialEq, Eq, PartialOrd, Ord, Debug)]
    pub struct Record<'a> {
        pub id: u32,
        pub name: Cow<'a, str>,
        pub nodes: KestRow<'a, Node>,
    }

    pub type List = kestrow::VarKestSlice<RecordULE, kestrow::vecs::Index32>;
    pub type ListRow<'a> = kestrow::VarKestRow<'a, RecordULE, kestrow::vecs::Index32>;

    pub fn leaf(l: &super::Leaf) -> Leaf {
        Leaf {
            a: l.a,
            b: l.b,
            c: l.c,
            d: l.d,
        }
    }

    pub fn node(n: &super::Node) -> Node {
        Node {
            id: n.id,
            left: leaf(&n.left),
            right: leaf(&n.right),
            flag: n.flag,
        }
    }

    pub fn bytes(records: &[super::Record]) -> Vec<u8> {
        let nodes: Vec<Vec<Node>> = records
            .iter()
            .map(|r| r.nodes.iter().map(node).collect())
            .collect();
        let records: Vec<Record<'_>> = records
            .iter()
            .zip(&nodes)
            .map(|(r, nodes)| Record {
                id: r.id,
                name: Cow::Borrowed(&r.name),
                nodes: KestRow::from(nodes.as_slice()),
            })
            .collect();
        ListRow::from_elements(&records).as_bytes().to_vec()
    }

    #[inline(never)]
    pub fn validate(bytes: &[u8]) -> usize {
        <List as kestrow::ule::VarULE>::parse_bytes(bytes)
            .unwrap()
            .len()
    }

    pub fn list(bytes: &[u8]) -> &List {
        <List as kestrow::ule::VarULE>::parse_bytes(bytes).unwrap()
    }

    fn sum_leaf(l: Leaf) -> u64 {
        u64::from(l.a) + u64::from(l.b) + u64::from(l.c) + u64::from(l.d)
    }

    #[inline(never)]
    pub fn read(list: &List) -> u64 {
        list.iter()
            .map(|r| {
                r.nodes()
                    .iter()
                    .map(|n| {
                        u64::from(n.id) + sum_leaf(n.left) + sum_leaf(n.right) + u64::from(n.flag)
                    })
                    .sum::<u64>()
            })
            .sum()
    }

    other_callers!();
}

pub mod rk {
    use rkyv::rancor::Error;
    use rkyv::vec::ArchivedVec;
    use rkyv::{Archive, Serialize};

    #[derive(Archive, Serialize)]
    pub struct Leaf {
        pub a: u8,
        pub b: u16,
        pub c: u32,
        pub d: bool,
    }

    #[derive(Archive, Serialize)]
    pub struct Node {
        pub id: u32,
        pub left: Leaf,
        pub right: Leaf,
        pub flag: bool,
    }

    #[derive(Archive, Serialize)]
    pub struct Record {
        pub id: u32,
        pub name: String,
        pub nodes: Vec<Node>,
    }

    pub type Archived = ArchivedVec<ArchivedRecord>;

    pub fn leaf(l: &super::Leaf) -> Leaf {
        Leaf {
            a: l.a,
            b: l.b,
            c: l.c,
            d: l.d,
        }
    }

    pub fn records(records: &[super::Record]) -> Vec<Record> {
        records
            .iter()
            .map(|r| Record {
                id: r.id,
                name: r.name.clone(),
                nodes: r
                    .nodes
                    .iter()
                    .map(|n| Node {
                        id: n.id,
                        left: leaf(&n.left),
                        right: leaf(&n.right),
                        flag: n.flag,
                    })
                    .collect(),
            })
            .collect()
    }

    #[inline(never)]
    pub fn validate(bytes: &[u8]) -> usize {
        rkyv::access::<Archived, Error>(bytes).unwrap().len()
    }

    pub fn list(bytes: &[u8]) -> &Archived {
        rkyv::access::<Archived, Error>(bytes).unwrap()
    }

    fn sum_leaf(l: &ArchivedLeaf) -> u64 {
        u64::from(l.a) + u64::from(l.b.to_native()) + u64::from(l.c.to_native()) + u64::from(l.d)
    }

    #[inline(never)]
    pub fn read(list: &Archived) -> u64 {
        list.iter()
            .map(|r| {
                r.nodes
                    .iter()
                    .map(|n| {
                        u64::from(n.id.to_native())
                            + sum_leaf(&n.left)
                            + sum_leaf(&n.right)
                            + u64::from(n.flag)
                    })
                    .sum::<u64>()
            })
            .sum()
    }
}

/// The logical leaf.
pub struct Leaf {
    pub a: u8,
    pub b: u16,
    pub c: u32,
    pub d: bool,
}

/// The logical node.
pub struct Node {
    pub id: u32,
    pub left: Leaf,
    pub right: Leaf,
    pub flag: bool,
}

/// The logical record.
pub struct Record {
    pub id: u32,
    pub name: String,
    pub nodes: Vec<Node>,
}

fn leaf(rng: &mut Rng) -> Leaf {
    let bits = rng.next();
    Leaf {
        a: bits as u8,
        b: (bits >> 8) as u16,
        c: (bits >> 24) as u32,
        d: bits >> 63 == 1,
    }
}

pub fn records(n: usize) -> Vec<Record> {
    let mut rng = Rng(0x5851_F42D_4C95_7F2D);
    (0..n)
        .map(|i| {
            let len = 4 + rng.below(13) as usize;
            let name = (0..len)
                .map(|_| (b'a' + rng.below(26) as u8) as char)
                .collect();
            let nodes = (0..rng.below(9))
                .map(|_| Node {
                    id: rng.next() as u32,
                    left: leaf(&mut rng),
                    right: leaf(&mut rng),
                    flag: rng.below(2) == 1,
                })
                .collect();
            Record {
                id: i as u32,
                name,
                nodes,
            }
        })
        .collect()
}

pub fn nested(runner: &mut Runner<'_>, scale: super::Scale) {
    let sizes: &[(usize, &str)] = match scale {
        super::Scale::Cache => &[(1_000, "1K"), (20_000, "20K")],
        super::Scale::Memory => &[(1_000_000, "1M")],
    };
    for &(n, size) in sizes {
        nested_size(runner, n, size);
    }
}

fn nested_size(runner: &mut Runner<'_>, n: usize, size: &str) {
    let records = records(n);
    let k_bytes = k::bytes(&records);
    let rk_bytes = rkyv::to_bytes::<rkyv::rancor::Error>(&rk::records(&records)).unwrap();
    black_box(k::other_callers(black_box(&k_bytes)));

    let k_list = k::list(&k_bytes);
    let rk_list = rk::list(&rk_bytes);
    let sum = k::read(k_list);
    assert_eq!(rk::read(rk_list), sum, "nested read rkyv");
    assert_eq!(k::validate(&k_bytes), n);
    assert_eq!(rk::validate(&rk_bytes), n);

    let name = |case: &str| format!("nested/{case}/{size}");
    runner.case(
        &name("validate"),
        n,
        vec![
            (
                "kestrow",
                Box::new(|| k::validate(black_box(&k_bytes)) as u64),
            ),
            (
                "rkyv",
                Box::new(|| rk::validate(black_box(&rk_bytes)) as u64),
            ),
        ],
    );
    runner.case(
        &name("read"),
        n,
        vec![
            ("kestrow", Box::new(|| k::read(black_box(k_list)))),
            ("rkyv", Box::new(|| rk::read(black_box(rk_list)))),
        ],
    );
}
