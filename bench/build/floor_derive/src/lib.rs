//! What any derive costs the compiler before it writes a token: the item is
//! handed over and read to its last token (each identifier and literal as
//! text, as a derive needs them), and nothing is written back.

use proc_macro::{TokenStream, TokenTree};

#[proc_macro_derive(Floor)]
pub fn floor(input: TokenStream) -> TokenStream {
    let mut text_bytes = 0;
    read(input, &mut text_bytes);
    std::hint::black_box(text_bytes);
    TokenStream::new()
}

fn read(stream: TokenStream, text_bytes: &mut usize) {
    for tree in stream {
        match tree {
            TokenTree::Group(group) => read(group.stream(), text_bytes),
            TokenTree::Ident(ident) => *text_bytes += ident.to_string().len(),
            TokenTree::Literal(literal) => *text_bytes += literal.to_string().len(),
            TokenTree::Punct(_) => {}
        }
    }
}
