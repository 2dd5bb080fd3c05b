//! One macro call: the compiler's tokens to the engine and its answer back.

use proc_macro::TokenStream;

use crate::ffi::{self, MacroKind, Outcome};
use crate::wire::{self, DecodeFault, SpanTable};

/// Expands one macro call. `arg` is the attribute's argument (`None` for the
/// derives). An internal failure of the engine becomes a panic with its
/// message, which the compiler reports as a failure of this macro call.
pub(crate) fn expand(kind: MacroKind, arg: Option<TokenStream>, item: TokenStream) -> TokenStream {
    let mut spans = SpanTable::new();
    let mut arg_bytes = Vec::new();
    if let Some(arg) = arg {
        arg_bytes.reserve(64);
        wire::encode(arg, &mut spans, &mut arg_bytes);
    }
    let mut item_bytes = Vec::with_capacity(4096);
    wire::encode(item, &mut spans, &mut item_bytes);

    match ffi::expand(kind, &arg_bytes, &item_bytes) {
        Outcome::Tokens(plan) => match wire::decode(&plan, &spans) {
            Ok(tokens) => tokens,
            Err(DecodeFault::BadLiteral(text, span)) => wire::compile_error(
                &format!("internal error: generated code holds `{text}`, which is not a literal"),
                span,
            ),
            Err(DecodeFault::Malformed(what)) => {
                panic!("internal error: the engine's output is malformed ({what})")
            }
        },
        Outcome::InternalError(message) => panic!("{}", message),
    }
}
