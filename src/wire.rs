//! Token streams to the engine's byte form (engine/lib/wire.h), and back
//! from the plan of its answer (engine/lib/bridge_plan.h).
//!
//! Records, integers little-endian:
//!
//! ```text
//! ident        0u8  span:u32  len:u32  utf8[len]     ("r#" prefix for raw identifiers)
//! punct        1u8  span:u32  char:u8  spacing:u8    (0 alone, 1 joint)
//! literal      2u8  span:u32  len:u32  utf8[len]     (source text)
//! group begin  3u8  delimiter:u8  span:u32  open:u32  close:u32
//! group end    4u8
//! ```
//!
//! The engine never sees a `Span`: every input span is stored in a
//! [`SpanTable`] and crosses as its index. The input is walked with an
//! explicit stack, so a deeply nested stream cannot overflow ours; the
//! answer nests as deep as the engine's bound allows, and no deeper.

use std::io::Write as _;

use crate::ffi;

use proc_macro::{
    token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};

const TAG_IDENT: u8 = 0;
const TAG_PUNCT: u8 = 1;
const TAG_LITERAL: u8 = 2;
const TAG_GROUP_BEGIN: u8 = 3;
const TAG_GROUP_END: u8 = 4;

/// The spans of one expansion's input; id 0 is the macro's call site, which
/// the engine's own tokens carry. Those are given the mixed-site span: it
/// reports at the call site and resolves items there, while the locals the
/// generated code declares stay apart from any name the user's tokens use.
pub(crate) struct SpanTable {
    spans: Vec<Span>,
}

impl SpanTable {
    pub(crate) fn new() -> Self {
        let mut spans = Vec::with_capacity(256);
        spans.push(Span::mixed_site());
        SpanTable { spans }
    }

    fn add(&mut self, span: Span) -> u32 {
        // Past four billion tokens the ids would wrap; such spans fall back
        // to the call site instead of pointing at an unrelated token.
        // (`u32::MAX` stays free: the engine keeps it for its internal
        // failures. Plain comparisons: this runs unoptimised in debug builds.)
        let id = self.spans.len();
        if id >= u32::MAX as usize {
            return 0;
        }
        self.spans.push(span);
        id as u32
    }

    /// Ids the table does not hold (the engine's own tokens never carry
    /// one, but nothing forbids it) map to the call site, as id 0 does.
    fn get(&self, id: u32) -> Span {
        match self.spans.get(id as usize) {
            Some(span) => *span,
            None => Span::mixed_site(),
        }
    }
}

/// Appends the records of `stream` to `out`, registering every span.
pub(crate) fn encode(stream: TokenStream, spans: &mut SpanTable, out: &mut Vec<u8>) {
    let mut stack: Vec<token_stream::IntoIter> = Vec::with_capacity(16);
    stack.push(stream.into_iter());
    while let Some(iter) = stack.last_mut() {
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out.push(TAG_GROUP_END);
            }
            continue;
        };
        match tree {
            TokenTree::Ident(ident) => {
                out.push(TAG_IDENT);
                put_u32(out, spans.add(ident.span()));
                put_text(out, &ident);
            }
            TokenTree::Punct(punct) => {
                out.push(TAG_PUNCT);
                put_u32(out, spans.add(punct.span()));
                // Punctuation characters are ASCII by the compiler's rules.
                out.push(punct.as_char() as u8);
                out.push(match punct.spacing() {
                    Spacing::Alone => 0,
                    Spacing::Joint => 1,
                });
            }
            TokenTree::Literal(literal) => {
                out.push(TAG_LITERAL);
                put_u32(out, spans.add(literal.span()));
                put_text(out, &literal);
            }
            TokenTree::Group(group) => {
                out.push(TAG_GROUP_BEGIN);
                out.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                put_u32(out, spans.add(group.span()));
                put_u32(out, spans.add(group.span_open()));
                put_u32(out, spans.add(group.span_close()));
                stack.push(group.stream().into_iter());
            }
        }
    }
}

fn put_u32(out: &mut Vec<u8>, value: u32) {
    // Four pushes: cheaper than `extend_from_slice` unoptimised.
    out.push(value as u8);
    out.push((value >> 8) as u8);
    out.push((value >> 16) as u8);
    out.push((value >> 24) as u8);
}

/// Writes `len:u32 utf8[len]` straight from the token's `Display`, without
/// an intermediate `String`.
fn put_text(out: &mut Vec<u8>, token: &dyn std::fmt::Display) {
    let at = out.len();
    out.extend_from_slice(&[0; 4]);
    write!(out, "{token}").expect("writing to a Vec cannot fail");
    let len = (out.len() - at - 4) as u32;
    out[at..at + 4].copy_from_slice(&len.to_le_bytes());
}

/// Why the engine's output could not be turned back into tokens.
pub(crate) enum DecodeFault {
    /// The plan breaks its rules: a fault of the engine.
    Malformed(&'static str),
    /// A literal the compiler does not accept, at its span.
    BadLiteral(String, Span),
}

/// Groups nest no deeper than the engine's input allows (256) plus its own
/// templates; past this the plan is refused rather than followed, which
/// takes a few frames of our stack per level.
const MAX_DEPTH: usize = 512;

/// Rebuilds the engine's output from its plan, mapping span ids back
/// through `spans`.
///
/// Each level of groups is collected straight from the operations, so a
/// token is built (or copied) and handed to the compiler's stream with
/// nothing in between. Should a literal not be one token, the plan is
/// followed again token by token, which takes such text apart.
pub(crate) fn decode(plan: &ffi::Plan, spans: &SpanTable) -> Result<TokenStream, DecodeFault> {
    let ops = plan.ops();
    let mut builder = Builder {
        ops,
        texts: plan.texts(),
        spans,
        built: Vec::with_capacity(ops.len() / 4),
        at: 0,
        depth: 0,
        closed: false,
        fault: None,
    };
    // The top level stops at the end of the operations or at a fault (an
    // end of no group among them).
    let tokens: TokenStream = Level(&mut builder).collect();
    match builder.fault {
        None => Ok(tokens),
        Some(Fault::Malformed(what)) => Err(DecodeFault::Malformed(what)),
        Some(Fault::Literal) => decode_each(plan, spans),
    }
}

enum Fault {
    Malformed(&'static str),
    /// A literal's text is not one literal token.
    Literal,
}

/// Follows a plan. This runs unoptimised in the user's debug builds, where
/// each call into generic library code stays a call, so it keeps to plain
/// indexing and matches: for most tokens, a copy.
struct Builder<'a> {
    ops: &'a [ffi::Op],
    texts: &'a [u8],
    spans: &'a SpanTable,
    /// The identifiers and punctuation built so far, by number.
    built: Vec<TokenTree>,
    /// The next operation.
    at: usize,
    depth: usize,
    /// Whether the last level ended at its group's end.
    closed: bool,
    fault: Option<Fault>,
}

/// The tokens of one level, up to its group's end.
struct Level<'b, 'a>(&'b mut Builder<'a>);

impl Iterator for Level<'_, '_> {
    type Item = TokenTree;

    // Inlined even unoptimised: one call less per token.
    #[inline(always)]
    fn next(&mut self) -> Option<TokenTree> {
        self.0.next_tree()
    }
}

impl Builder<'_> {
    fn next_tree(&mut self) -> Option<TokenTree> {
        if self.at >= self.ops.len() {
            return None;
        }
        let [kind, span, a, b] = self.ops[self.at];
        self.at += 1;
        match kind {
            ffi::OP_COPY => match self.built.get(a as usize) {
                Some(tree) => Some(tree.clone()),
                None => self.fail(Fault::Malformed("copy of a token not built")),
            },
            ffi::OP_IDENT | ffi::OP_RAW_IDENT | ffi::OP_PUNCT => {
                match leaf(kind, self.spans.get(span), a, b, self.texts) {
                    Ok(tree) => {
                        self.built.push(tree.clone());
                        Some(tree)
                    }
                    Err(what) => self.fail(Fault::Malformed(what)),
                }
            }
            ffi::OP_LITERAL => {
                let Some(text) = text_at(self.texts, a, b) else {
                    return self.fail(Fault::Malformed("text out of bounds"));
                };
                match text.parse::<Literal>() {
                    Ok(mut literal) => {
                        literal.set_span(self.spans.get(span));
                        Some(TokenTree::Literal(literal))
                    }
                    Err(_) => self.fail(Fault::Literal),
                }
            }
            ffi::OP_BEGIN => {
                let Some(delimiter) = delimiter(a) else {
                    return self.fail(Fault::Malformed("bad delimiter"));
                };
                if self.depth == MAX_DEPTH {
                    return self.fail(Fault::Malformed("groups nested too deep"));
                }
                self.depth += 1;
                let inner: TokenStream = Level(self).collect();
                self.depth -= 1;
                if !self.closed {
                    return self.fail(Fault::Malformed("unterminated group"));
                }
                self.closed = false;
                let mut group = Group::new(delimiter, inner);
                group.set_span(self.spans.get(span));
                Some(TokenTree::Group(group))
            }
            ffi::OP_END if self.depth > 0 => {
                self.closed = true;
                None
            }
            ffi::OP_END => self.fail(Fault::Malformed("end of no group")),
            _ => self.fail(Fault::Malformed("unknown operation")),
        }
    }

    /// Stops every level.
    fn fail(&mut self, fault: Fault) -> Option<TokenTree> {
        if self.fault.is_none() {
            self.fault = Some(fault);
        }
        self.at = self.ops.len();
        None
    }
}

/// The identifier or punctuation an operation builds.
fn leaf(kind: u32, span: Span, a: u32, b: u32, texts: &[u8]) -> Result<TokenTree, &'static str> {
    if kind == ffi::OP_PUNCT {
        let spacing = if b == 1 {
            Spacing::Joint
        } else {
            Spacing::Alone
        };
        // Punctuation characters are ASCII; Punct::new refuses any other.
        let mut punct = Punct::new(char::from(a as u8), spacing);
        punct.set_span(span);
        return Ok(TokenTree::Punct(punct));
    }
    let text = text_at(texts, a, b).ok_or("text out of bounds")?;
    Ok(TokenTree::Ident(if kind == ffi::OP_RAW_IDENT {
        Ident::new_raw(text, span)
    } else {
        Ident::new(text, span)
    }))
}

/// The UTF-8 text of `len` bytes at `at`.
fn text_at(texts: &[u8], at: u32, len: u32) -> Option<&str> {
    let end = (at as usize).checked_add(len as usize)?;
    std::str::from_utf8(texts.get(at as usize..end)?).ok()
}

fn delimiter(code: u32) -> Option<Delimiter> {
    match code {
        0 => Some(Delimiter::Parenthesis),
        1 => Some(Delimiter::Brace),
        2 => Some(Delimiter::Bracket),
        3 => Some(Delimiter::None),
        _ => None,
    }
}

/// Follows the plan token by token, building every copy anew, with an
/// explicit stack; literal text that is not one token is taken apart.
fn decode_each(plan: &ffi::Plan, spans: &SpanTable) -> Result<TokenStream, DecodeFault> {
    let (ops, texts) = (plan.ops(), plan.texts());
    // The operation that built each numbered token.
    let mut firsts: Vec<usize> = Vec::new();
    let mut current: Vec<TokenTree> = Vec::new();
    let mut open: Vec<Open> = Vec::new();
    for (at, &[kind, span, a, b]) in ops.iter().enumerate() {
        match kind {
            ffi::OP_COPY => {
                let first = *firsts
                    .get(a as usize)
                    .ok_or(DecodeFault::Malformed("copy of a token not built"))?;
                let [kind, span, a, b] = ops[first];
                current.push(
                    leaf(kind, spans.get(span), a, b, texts).map_err(DecodeFault::Malformed)?,
                );
            }
            ffi::OP_IDENT | ffi::OP_RAW_IDENT | ffi::OP_PUNCT => {
                firsts.push(at);
                current.push(
                    leaf(kind, spans.get(span), a, b, texts).map_err(DecodeFault::Malformed)?,
                );
            }
            ffi::OP_LITERAL => {
                let text =
                    text_at(texts, a, b).ok_or(DecodeFault::Malformed("text out of bounds"))?;
                push_literal(&mut current, text, spans.get(span))?;
            }
            ffi::OP_BEGIN => {
                let delimiter = delimiter(a).ok_or(DecodeFault::Malformed("bad delimiter"))?;
                let outer = std::mem::take(&mut current);
                open.push(Open {
                    delimiter,
                    span,
                    outer,
                });
            }
            ffi::OP_END => {
                let group = open
                    .pop()
                    .ok_or(DecodeFault::Malformed("end of no group"))?;
                let inner = std::mem::replace(&mut current, group.outer);
                let mut tree = Group::new(group.delimiter, inner.into_iter().collect());
                tree.set_span(spans.get(group.span));
                current.push(TokenTree::Group(tree));
            }
            _ => return Err(DecodeFault::Malformed("unknown operation")),
        }
    }
    if !open.is_empty() {
        return Err(DecodeFault::Malformed("unterminated group"));
    }
    Ok(current.into_iter().collect())
}

/// A group being rebuilt: its delimiter and span, and the tokens around it.
struct Open {
    delimiter: Delimiter,
    span: u32,
    outer: Vec<TokenTree>,
}

/// A literal from its source text. Text that is not one literal to the
/// compiler (the engine writes `-1` as two tokens, but be lenient) is taken
/// as the tokens it lexes to, each given the literal's span.
fn push_literal(out: &mut Vec<TokenTree>, text: &str, span: Span) -> Result<(), DecodeFault> {
    if let Ok(mut literal) = text.parse::<Literal>() {
        literal.set_span(span);
        out.push(TokenTree::Literal(literal));
        return Ok(());
    }
    match text.parse::<TokenStream>() {
        Ok(stream) if !stream.is_empty() => {
            out.extend(stream.into_iter().map(|mut tree| {
                tree.set_span(span);
                tree
            }));
            Ok(())
        }
        _ => Err(DecodeFault::BadLiteral(text.to_owned(), span)),
    }
}

/// `::core::compile_error! { "message" }` at `span`.
pub(crate) fn compile_error(message: &str, span: Span) -> TokenStream {
    let punct = |ch, spacing| {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(span);
        TokenTree::Punct(punct)
    };
    let mut literal = Literal::string(message);
    literal.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(literal).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone),
        TokenTree::Group(body),
    ]
    .into_iter()
    .collect()
}
