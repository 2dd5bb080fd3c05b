//! A reproducible, realistic-looking set of players.

use crate::types::{Level, Player, Score};
use kestrow::{KestRow, VarKestRow};
use std::borrow::Cow;

/// xorshift64*: small, fast and the same on every machine.
pub struct Rng(u64);

impl Rng {
    pub fn new(seed: u64) -> Self {
        Rng(seed | 1)
    }

    pub fn next_u64(&mut self) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D)
    }

    pub fn below(&mut self, n: u64) -> u64 {
        self.next_u64() % n
    }
}

const SYLLABLES: &[&str] = &[
    "an", "bel", "cor", "da", "el", "fin", "gar", "hol", "is", "jo", "ka", "lin", "mar", "nor",
    "o", "pe", "qui", "ra", "sol", "ta", "ul", "ve", "wen", "xa", "yr", "zé", "ña", "ø",
];

const CLUBS: &[&str] = &[
    "Harbour Chess Club",
    "Night Owls",
    "The Long Table",
    "Université Populaire",
    "Riverside Go Society",
    "Bridge & Tunnel",
    "Café Gambit",
    "Sunday Openers",
    "Kraków Knights",
    "Endgame Study Group",
    "Blitz Brigade",
    "Quiet Room",
];

fn name(rng: &mut Rng) -> String {
    let word = |rng: &mut Rng| {
        let parts = 2 + rng.below(2);
        let w: String = (0..parts)
            .map(|_| SYLLABLES[rng.below(SYLLABLES.len() as u64) as usize])
            .collect();
        let mut chars = w.chars();
        let initial = chars.next().map(|c| c.to_uppercase().collect::<String>());
        initial.unwrap_or_default() + chars.as_str()
    };
    let first = word(rng);
    let last = word(rng);
    format!("{first} {last}")
}

/// `count` players with distinct ids, in no particular order.
pub fn players(count: usize, seed: u64, mut progress: impl FnMut(usize)) -> Vec<Player<'static>> {
    let mut rng = Rng::new(seed);
    let mut players = Vec::with_capacity(count);
    for i in 0..count {
        // Distinct ids, scattered: a multiplication by an odd constant is a bijection.
        let id = (i as u32).wrapping_mul(2_654_435_761) ^ 0x5bd1_e995;
        let level = match rng.below(10) {
            0..=3 => Level::Novice,
            4..=6 => Level::Regular,
            7 | 8 => Level::Expert,
            _ => Level::Master,
        };
        let clubs: Vec<&str> = (0..rng.below(4))
            .map(|_| CLUBS[rng.below(CLUBS.len() as u64) as usize])
            .collect();
        let weeks = rng.below(12) as u16;
        let scores: Vec<Score> = (0..weeks)
            .map(|week| Score {
                week,
                points: rng.below(10_000) as u32,
            })
            .collect();
        players.push(Player {
            id,
            level,
            name: Cow::Owned(name(&mut rng)),
            clubs: VarKestRow::from_elements(&clubs),
            scores: KestRow::alloc_from_slice(&scores),
        });
        progress(i + 1);
    }
    players
}
