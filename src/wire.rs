//! Token streams to and from the engine's byte form (engine/lib/wire.h).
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
//! [`SpanTable`] and crosses as its index. Both directions walk the tree with
//! an explicit stack, so a deeply nested stream cannot overflow ours.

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
    // Four pushes cost a third of `extend_from_slice` unoptimised.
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
    /// The bytes break the format: a fault of the engine.
    Malformed(&'static str),
    /// A literal the compiler does not accept, at its span.
    BadLiteral(String, Span),
}

/// Rebuilds a token stream from the engine's records, mapping span ids back
/// through `spans`.
///
/// A planning pass (engine/lib/bridge_plan.cpp), optimised in every build,
/// reads the records first and numbers the distinct tokens, so that this side
/// builds each of them once and copies it for every later use. Should the
/// plan be refused (the bytes break the format, or a literal is not one
/// token), every token is built one by one, which reports the fault.
pub(crate) fn decode(bytes: &[u8], spans: &SpanTable) -> Result<TokenStream, DecodeFault> {
    if let Some(ops) = ffi::plan(bytes) {
        if let Some(tokens) = decode_planned(bytes, &ops, spans) {
            return Ok(tokens);
        }
    }
    decode_each(bytes, spans)
}

/// Follows a plan; `None` where it cannot be followed.
///
/// This loop runs unoptimised in the user's debug builds, where each call
/// into generic library code costs tens of instructions, so it keeps to
/// plain indexing and matches: a copy and a push for most tokens.
fn decode_planned(bytes: &[u8], ops: &[ffi::Op], spans: &SpanTable) -> Option<TokenStream> {
    let mut built: Vec<TokenTree> = Vec::with_capacity(ops.len() / 2);
    let mut open: Vec<Open> = Vec::with_capacity(16);
    let mut current: Vec<TokenTree> = Vec::with_capacity(64);
    let mut i = 0;
    while i < ops.len() {
        let [kind, span, a, b] = ops[i];
        i += 1;
        let tree = match kind {
            ffi::OP_COPY => match built.get(a as usize) {
                Some(tree) => tree.clone(),
                None => return None,
            },
            ffi::OP_IDENT | ffi::OP_RAW_IDENT => {
                let text = text_at(bytes, a, b)?;
                let ident = if kind == ffi::OP_IDENT {
                    Ident::new(text, spans.get(span))
                } else {
                    Ident::new_raw(text, spans.get(span))
                };
                built_first(&mut built, TokenTree::Ident(ident))
            }
            ffi::OP_PUNCT => {
                let spacing = if b == 1 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(char::from(a as u8), spacing);
                punct.set_span(spans.get(span));
                built_first(&mut built, TokenTree::Punct(punct))
            }
            ffi::OP_LITERAL => {
                let mut literal: Literal = text_at(bytes, a, b)?.parse().ok()?;
                literal.set_span(spans.get(span));
                built_first(&mut built, TokenTree::Literal(literal))
            }
            ffi::OP_BEGIN => {
                let outer = std::mem::replace(&mut current, Vec::with_capacity(16));
                open.push(Open {
                    delimiter: delimiter(a as u8)?,
                    span,
                    outer,
                });
                continue;
            }
            ffi::OP_END => {
                let group = open.pop()?;
                let inner = std::mem::replace(&mut current, group.outer);
                let mut tree = Group::new(group.delimiter, inner.into_iter().collect());
                tree.set_span(spans.get(group.span));
                TokenTree::Group(tree)
            }
            _ => return None,
        };
        current.push(tree);
    }
    if !open.is_empty() {
        return None;
    }
    Some(current.into_iter().collect())
}

/// A group being rebuilt: its delimiter and span, and the tokens around it.
struct Open {
    delimiter: Delimiter,
    span: u32,
    outer: Vec<TokenTree>,
}

/// Keeps the first use of a token for the copies that follow.
fn built_first(built: &mut Vec<TokenTree>, tree: TokenTree) -> TokenTree {
    built.push(tree.clone());
    tree
}

/// The UTF-8 text of `len` bytes at `at`.
fn text_at(bytes: &[u8], at: u32, len: u32) -> Option<&str> {
    let end = (at as usize).checked_add(len as usize)?;
    std::str::from_utf8(bytes.get(at as usize..end)?).ok()
}

fn ident(text: &str, span: Span) -> Ident {
    match text.strip_prefix("r#") {
        Some(raw) => Ident::new_raw(raw, span),
        None => Ident::new(text, span),
    }
}

fn delimiter(code: u8) -> Option<Delimiter> {
    match code {
        0 => Some(Delimiter::Parenthesis),
        1 => Some(Delimiter::Brace),
        2 => Some(Delimiter::Bracket),
        3 => Some(Delimiter::None),
        _ => None,
    }
}

/// Rebuilds the stream token by token.
fn decode_each(bytes: &[u8], spans: &SpanTable) -> Result<TokenStream, DecodeFault> {
    let mut reader = Reader { bytes, at: 0 };
    let mut current: Vec<TokenTree> = Vec::with_capacity(64);
    let mut open: Vec<Open> = Vec::with_capacity(16);
    while let Some(tag) = reader.u8() {
        match tag {
            TAG_IDENT => {
                let span = spans.get(reader.u32()?);
                let text = reader.text()?;
                current.push(TokenTree::Ident(ident(text, span)));
            }
            TAG_PUNCT => {
                let span = spans.get(reader.u32()?);
                let ch = reader.u8().ok_or(TRUNCATED)? as char;
                let spacing = match reader.u8().ok_or(TRUNCATED)? {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    _ => return Err(DecodeFault::Malformed("bad spacing")),
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                current.push(TokenTree::Punct(punct));
            }
            TAG_LITERAL => {
                let span = spans.get(reader.u32()?);
                let text = reader.text()?;
                push_literal(&mut current, text, span)?;
            }
            TAG_GROUP_BEGIN => {
                let delimiter = delimiter(reader.u8().ok_or(TRUNCATED)?)
                    .ok_or(DecodeFault::Malformed("bad delimiter"))?;
                let span = reader.u32()?;
                // A rebuilt group has one span; the compiler derives its
                // delimiters' spans from it.
                let _open = reader.u32()?;
                let _close = reader.u32()?;
                let outer = std::mem::take(&mut current);
                open.push(Open {
                    delimiter,
                    span,
                    outer,
                });
            }
            TAG_GROUP_END => {
                let Some(group) = open.pop() else {
                    return Err(DecodeFault::Malformed("unbalanced group end"));
                };
                let inner = std::mem::replace(&mut current, group.outer);
                let mut tree = Group::new(group.delimiter, inner.into_iter().collect());
                tree.set_span(spans.get(group.span));
                current.push(TokenTree::Group(tree));
            }
            _ => return Err(DecodeFault::Malformed("bad tag")),
        }
    }
    if !open.is_empty() {
        return Err(DecodeFault::Malformed("unterminated group"));
    }
    Ok(current.into_iter().collect())
}

const TRUNCATED: DecodeFault = DecodeFault::Malformed("truncated record");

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

struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl<'a> Reader<'a> {
    fn u8(&mut self) -> Option<u8> {
        let byte = *self.bytes.get(self.at)?;
        self.at += 1;
        Some(byte)
    }

    fn u32(&mut self) -> Result<u32, DecodeFault> {
        let end = self.at.checked_add(4).ok_or(TRUNCATED)?;
        let word = self.bytes.get(self.at..end).ok_or(TRUNCATED)?;
        self.at = end;
        Ok(u32::from_le_bytes([word[0], word[1], word[2], word[3]]))
    }

    fn text(&mut self) -> Result<&'a str, DecodeFault> {
        let len = self.u32()? as usize;
        let end = self.at.checked_add(len).ok_or(TRUNCATED)?;
        let raw = self.bytes.get(self.at..end).ok_or(TRUNCATED)?;
        self.at = end;
        std::str::from_utf8(raw).map_err(|_| DecodeFault::Malformed("text is not UTF-8"))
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
