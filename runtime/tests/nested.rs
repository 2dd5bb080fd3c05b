//! Companions nested in companions, in a list inside a variable-size record: a damaged
//! byte of any nested record is refused wherever that record lies (the only one of its
//! list, the first, middle or last of whole blocks, or in the partial block after
//! them), and every byte that is valid is accepted.

use kestrow::ule::{UleError, VarULE, ULE};
use kestrow::vecs::Index32;
use kestrow::{KestRow, VarKestRow, VarKestSlice};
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

type List = VarKestSlice<RecordULE, Index32>;

/// A node's bytes: `id` 0..4, `left` 4..12 (its `d` at 11), `right` 12..20 (its `d` at
/// 19), `flag` at 20.
const NODE: usize = 21;

/// The bytes that only 0 and 1 fill, each a `bool` of the node or of one of its leaves.
const BOOLS: [(&str, usize); 3] = [("left.d", 11), ("right.d", 19), ("flag", 20)];

fn node(i: usize) -> Node {
    let leaf = |k: usize| Leaf {
        a: (k * 7) as u8,
        b: (k * 1009) as u16,
        c: (k as u32).wrapping_mul(0x9E37_79B9),
        d: k.is_multiple_of(2),
    };
    Node {
        id: i as u32 * 3,
        left: leaf(2 * i),
        right: leaf(2 * i + 1),
        flag: i.is_multiple_of(3),
    }
}

/// Records of 1 node (a record checked on its own), 37 (two blocks of 16 and a partial
/// block of 5), 17 and 0.
const LENGTHS: [usize; 4] = [1, 37, 17, 0];

/// Where a record lies in the list's bytes, and where its nodes start.
struct Place {
    record: core::ops::Range<usize>,
    nodes: usize,
}

/// The list's bytes, and where each record lies in them.
fn list() -> (Vec<u8>, Vec<Place>) {
    let nodes: Vec<Vec<Node>> = LENGTHS
        .iter()
        .map(|&n| (0..n).map(node).collect())
        .collect();
    let records: Vec<Record<'_>> = nodes
        .iter()
        .enumerate()
        .map(|(i, nodes)| Record {
            id: i as u32,
            name: Cow::Owned(format!("record {i}")),
            nodes: KestRow::from(nodes.as_slice()),
        })
        .collect();
    let bytes = VarKestRow::<RecordULE, Index32>::from_elements(&records)
        .as_bytes()
        .to_vec();
    let offset = |part: &[u8]| part.as_ptr() as usize - bytes.as_ptr() as usize;
    let places = List::parse_bytes(&bytes)
        .unwrap()
        .iter()
        .map(|r| {
            let start = offset(r.as_bytes());
            Place {
                record: start..start + r.as_bytes().len(),
                nodes: offset(r.nodes().as_bytes()),
            }
        })
        .collect();
    (bytes, places)
}

/// Each validator on the way down to the nodes of record `i`: the list, the record, the
/// record's node list, and the nodes as a plain slice.
fn verdicts(bytes: &[u8], places: &[Place], i: usize) -> [Result<(), UleError>; 4] {
    let nodes = &bytes[places[i].nodes..places[i].record.end];
    [
        List::validate_bytes(bytes),
        RecordULE::validate_bytes(&bytes[places[i].record.clone()]),
        NodeULE::validate_bytes(nodes),
        NodeULE::parse_bytes_to_slice(nodes).map(|_| ()),
    ]
}

#[test]
fn a_damaged_nested_bool_is_refused_wherever_its_node_lies() {
    let (bytes, places) = list();
    // (record, node): the only node; first, middle and last of a record of 37, and the
    // first of its partial block; the first of a record of 17, and its one node after a
    // whole block.
    let damaged_at = [(0, 0), (1, 0), (1, 18), (1, 36), (1, 32), (2, 0), (2, 16)];
    for (field, offset) in BOOLS {
        for (record, node) in damaged_at {
            let at = places[record].nodes + node * NODE + offset;
            for value in [2, 0x80, 0xFF] {
                let mut damaged = bytes.clone();
                damaged[at] = value;
                let case = format!("{field} = {value:#X} in node {node} of record {record}");
                for verdict in verdicts(&damaged, &places, record) {
                    assert_eq!(verdict, Err(UleError::parse::<bool>()), "{case}");
                }
            }
            // The other valid value of the same byte is accepted.
            let mut changed = bytes.clone();
            changed[at] ^= 1;
            for verdict in verdicts(&changed, &places, record) {
                assert_eq!(
                    verdict,
                    Ok(()),
                    "{field} flipped in node {node} of record {record}"
                );
            }
        }
    }
}

#[test]
fn every_byte_of_every_node_gets_the_layouts_verdict() {
    let (bytes, places) = list();
    assert!(verdicts(&bytes, &places, 1).iter().all(Result::is_ok));
    // Under Miri, the first node of each record, at two values.
    let (values, nodes): (&[u8], usize) = match cfg!(miri) {
        true => (&[0, 2], 1),
        false => (&[0, 1, 2, 0x7F, 0xFF], usize::MAX),
    };
    for (record, place) in places.iter().enumerate() {
        let end = place.nodes + LENGTHS[record].min(nodes) * NODE;
        for at in place.nodes..end {
            let offset = (at - place.nodes) % NODE;
            let is_bool = BOOLS.iter().any(|&(_, o)| o == offset);
            for &value in values {
                let mut changed = bytes.clone();
                changed[at] = value;
                let valid = !is_bool || value <= 1;
                for verdict in verdicts(&changed, &places, record) {
                    assert_eq!(
                        verdict.is_ok(),
                        valid,
                        "byte {offset} of a node = {value:#X}"
                    );
                }
            }
        }
    }
}

/// A node list cut short, or one byte long, is refused by its length before any field.
#[test]
fn node_lists_of_partial_length_are_refused() {
    let (bytes, places) = list();
    let nodes = &bytes[places[1].nodes..places[1].record.end];
    for len in [1, NODE - 1, NODE + 1, 16 * NODE + 3, 37 * NODE - 1] {
        assert_eq!(
            NodeULE::validate_bytes(&nodes[..len]),
            Err(UleError::length::<NodeULE>(len)),
            "{len}"
        );
    }
    assert_eq!(NodeULE::validate_bytes(&[]), Ok(()));
}
