//! Prints the number of tokens in each file named on the command line, counted as a
//! proc macro receives them: every identifier, punctuation character, literal and
//! group (its delimiters one token) is one; a doc comment is the `#[doc = "..."]`
//! attribute it stands for.

use proc_macro2::{TokenStream, TokenTree};

fn count(tokens: TokenStream) -> usize {
    tokens
        .into_iter()
        .map(|tree| match tree {
            TokenTree::Group(group) => 1 + count(group.stream()),
            _ => 1,
        })
        .sum()
}

fn main() {
    for path in std::env::args().skip(1) {
        let text = std::fs::read_to_string(&path).unwrap_or_else(|e| panic!("{path}: {e}"));
        let tokens: TokenStream = text.parse().unwrap_or_else(|e| panic!("{path}: {e}"));
        println!("{}\t{path}", count(tokens));
    }
}
