//! The engine's C ABI (engine/lib/kestrow_engine.h) and a safe call around it.

use std::os::raw::c_void;

const KESTROW_OK: u32 = 0;
const KESTROW_INTERNAL_ERROR: u32 = 1;

/// Which macro an expansion is for; the values are the engine's `kind`.
#[allow(clippy::enum_variant_names)] // named as the engine names them
#[derive(Clone, Copy)]
#[repr(u32)]
pub(crate) enum MacroKind {
    DeriveUle = 0,
    DeriveVarUle = 1,
    MakeUle = 2,
    MakeVarUle = 3,
}

extern "C" {
    fn kestrow_expand(
        kind: u32,
        arg: *const u8,
        arg_len: usize,
        item: *const u8,
        item_len: usize,
        out: *mut *mut u8,
        out_len: *mut usize,
    ) -> u32;

    fn kestrow_free(buffer: *mut u8, len: usize);
}

// `size_t` is `usize` on every target rustc supports; the declarations above
// rely on it.
const _: () = assert!(std::mem::size_of::<usize>() == std::mem::size_of::<*const c_void>());

/// The engine's answer: the output token stream in the wire format, or the
/// message of an internal failure.
pub(crate) enum Outcome {
    Tokens(EngineBuffer),
    InternalError(String),
}

/// A buffer owned by the engine, released with `kestrow_free` on drop.
pub(crate) struct EngineBuffer {
    ptr: *mut u8,
    len: usize,
}

impl EngineBuffer {
    pub(crate) fn bytes(&self) -> &[u8] {
        if self.ptr.is_null() || self.len == 0 {
            &[]
        } else {
            // SAFETY: the engine hands out `len` initialised bytes at `ptr`,
            // which stay valid until `kestrow_free`.
            unsafe { std::slice::from_raw_parts(self.ptr, self.len) }
        }
    }
}

impl Drop for EngineBuffer {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: `ptr`/`len` came from `kestrow_expand` and are freed once.
            unsafe { kestrow_free(self.ptr, self.len) }
        }
    }
}

/// Runs one expansion in the engine. The derives pass an empty `arg`.
pub(crate) fn expand(kind: MacroKind, arg: &[u8], item: &[u8]) -> Outcome {
    let mut out: *mut u8 = std::ptr::null_mut();
    let mut out_len: usize = 0;
    // SAFETY: both inputs are valid for their lengths during the call; the
    // engine writes the two out-parameters and catches every C++ exception.
    let status = unsafe {
        kestrow_expand(
            kind as u32,
            arg.as_ptr(),
            arg.len(),
            item.as_ptr(),
            item.len(),
            &mut out,
            &mut out_len,
        )
    };
    let buffer = EngineBuffer {
        ptr: out,
        len: out_len,
    };
    match status {
        KESTROW_OK => Outcome::Tokens(buffer),
        KESTROW_INTERNAL_ERROR => {
            let message = String::from_utf8_lossy(buffer.bytes()).into_owned();
            if message.is_empty() {
                Outcome::InternalError("internal error: the engine failed without a message".into())
            } else {
                Outcome::InternalError(message)
            }
        }
        other => Outcome::InternalError(format!(
            "internal error: the engine returned the unknown status {other}"
        )),
    }
}

extern "C" {
    fn kestrow_bridge_plan(
        wire: *const u8,
        len: usize,
        text_span: u32,
        text: *mut u8,
        text_len: *mut usize,
        ops: *mut u32,
        ops_len: *mut usize,
    ) -> u32;

    fn kestrow_bridge_plan_room(len: usize, text: *mut usize, ops: *mut usize);
}

/// Operations of a [`Plan`], four words each: kind, span id, two operands.
pub(crate) const OP_RUN: u32 = 0;
pub(crate) const OP_IDENT: u32 = 1;
pub(crate) const OP_PUNCT: u32 = 2;
pub(crate) const OP_LITERAL: u32 = 3;
pub(crate) const OP_BEGIN: u32 = 4;

/// How to rebuild an expansion's tokens (engine/lib/bridge_plan.cpp): the source text of
/// its runs of call-site tokens and the operations for everything else.
pub(crate) struct Plan {
    pub(crate) text: Vec<u8>,
    pub(crate) ops: Vec<u32>,
}

/// Plans the rebuilding of `wire`; `None` when the bytes break the format.
pub(crate) fn plan(wire: &[u8], text_span: Option<u32>) -> Option<Plan> {
    let (mut text_room, mut ops_room) = (0usize, 0usize);
    // SAFETY: writes the two out-parameters only.
    unsafe { kestrow_bridge_plan_room(wire.len(), &mut text_room, &mut ops_room) };
    let mut text: Vec<u8> = Vec::with_capacity(text_room);
    let mut ops: Vec<u32> = Vec::with_capacity(ops_room);
    let (mut text_len, mut ops_len) = (0usize, 0usize);
    // SAFETY: the pass reads `wire.len()` bytes and writes at most the room
    // reserved above; it reports how much it wrote.
    let status = unsafe {
        kestrow_bridge_plan(
            wire.as_ptr(),
            wire.len(),
            text_span.unwrap_or(u32::MAX),
            text.as_mut_ptr(),
            &mut text_len,
            ops.as_mut_ptr(),
            &mut ops_len,
        )
    };
    if status != 0 || text_len > text_room || ops_len.checked_mul(4)? > ops_room {
        return None;
    }
    // SAFETY: the pass initialised that many elements of each buffer.
    unsafe {
        text.set_len(text_len);
        ops.set_len(ops_len * 4);
    }
    Some(Plan { text, ops })
}

#[cfg(test)]
mod tests {
    //! The planning pass alone: which tokens travel as text, and what text.
    //! (That the compiler parses the text back to the same tokens is shown
    //! by the crate's run-pass and UI tests, which go through it.)

    use super::{plan, OP_BEGIN, OP_IDENT, OP_LITERAL, OP_PUNCT, OP_RUN};

    const USER: u32 = 7;

    /// Wire records, written the way the engine writes them.
    #[derive(Default)]
    struct Wire(Vec<u8>);

    impl Wire {
        fn text(mut self, tag: u8, span: u32, text: &str) -> Self {
            self.0.push(tag);
            self.0.extend_from_slice(&span.to_le_bytes());
            self.0.extend_from_slice(&(text.len() as u32).to_le_bytes());
            self.0.extend_from_slice(text.as_bytes());
            self
        }
        fn ident(self, span: u32, text: &str) -> Self {
            self.text(0, span, text)
        }
        fn literal(self, span: u32, text: &str) -> Self {
            self.text(2, span, text)
        }
        fn punct(mut self, span: u32, ch: char, joint: bool) -> Self {
            self.0.push(1);
            self.0.extend_from_slice(&span.to_le_bytes());
            self.0.extend_from_slice(&[ch as u8, joint as u8]);
            self
        }
        fn begin(mut self, delimiter: u8, span: u32) -> Self {
            self.0.extend_from_slice(&[3, delimiter]);
            for _ in 0..3 {
                self.0.extend_from_slice(&span.to_le_bytes());
            }
            self
        }
        fn end(mut self) -> Self {
            self.0.push(4);
            self
        }
    }

    /// The plan's text and the kinds of its operations.
    fn planned(wire: &Wire) -> (String, Vec<u32>) {
        let plan = plan(&wire.0, Some(0)).expect("well-formed records");
        let kinds = plan.ops.chunks_exact(4).map(|op| op[0]).collect();
        (String::from_utf8(plan.text).expect("UTF-8 text"), kinds)
    }

    #[test]
    fn call_site_tokens_are_text_and_user_tokens_are_built() {
        let wire = Wire::default()
            .ident(0, "impl")
            .ident(USER, "Point")
            .begin(1, 0)
            .ident(0, "fn")
            .ident(0, "f")
            .begin(0, 0)
            .end()
            .punct(0, '-', true)
            .punct(0, '>', false)
            .ident(0, "u8")
            .begin(1, 0)
            .literal(0, "0u8")
            .end()
            .end();
        let (text, ops) = planned(&wire);
        assert_eq!(text, "(impl )({fn f () -> u8 {0u8 } } )");
        assert_eq!(ops, [OP_RUN, OP_IDENT, OP_RUN]);

        // A user token inside a group: the group is built, its runs are text.
        let wire = Wire::default()
            .ident(0, "a")
            .begin(0, 0)
            .punct(0, '&', false)
            .punct(0, '\'', true)
            .ident(0, "a")
            .ident(USER, "T")
            .punct(0, ':', true)
            .punct(0, ':', false)
            .ident(0, "b")
            .end();
        let (text, ops) = planned(&wire);
        assert_eq!(text, "(a )(& 'a )(:: b )");
        assert_eq!(ops, [OP_RUN, OP_BEGIN, OP_RUN, OP_IDENT, OP_RUN, 5]);
    }

    #[test]
    fn tokens_whose_text_could_lex_otherwise_are_built() {
        // Each case: the records, and the operation the doubtful one becomes.
        let cases: Vec<(&str, Wire, u32)> = vec![
            (
                "raw identifier",
                Wire::default().ident(0, "r#type"),
                OP_IDENT,
            ),
            (
                "non-ASCII identifier",
                Wire::default().ident(0, "größe"),
                OP_IDENT,
            ),
            (
                "identifier starting with a digit",
                Wire::default().ident(0, "1a"),
                OP_IDENT,
            ),
            (
                "negative literal",
                Wire::default().literal(0, "-1"),
                OP_LITERAL,
            ),
            (
                "character literal",
                Wire::default().literal(0, "'x'"),
                OP_LITERAL,
            ),
            (
                "raw string",
                Wire::default().literal(0, "r\"a\""),
                OP_LITERAL,
            ),
            (
                "string with text after it",
                Wire::default().literal(0, "\"a\" )"),
                OP_LITERAL,
            ),
            (
                "unterminated string",
                Wire::default().literal(0, "\"a\\\""),
                OP_LITERAL,
            ),
            (
                "number with a sign",
                Wire::default().literal(0, "1e+5"),
                OP_LITERAL,
            ),
            (
                "lone quote",
                Wire::default().punct(0, '\'', false).ident(0, "a"),
                OP_PUNCT,
            ),
            (
                "quote before a user identifier",
                Wire::default().punct(0, '\'', true).ident(USER, "a"),
                OP_PUNCT,
            ),
            (
                "joint slash before a star",
                Wire::default().punct(0, '/', true).punct(0, '*', false),
                OP_PUNCT,
            ),
            (
                "joint slash before a slash",
                Wire::default().punct(0, '/', true).punct(0, '/', false),
                OP_PUNCT,
            ),
            (
                "joint colon before a user colon",
                Wire::default().punct(0, ':', true).punct(USER, ':', false),
                OP_PUNCT,
            ),
            (
                "letter as punctuation",
                Wire::default().punct(0, 'a', false),
                OP_PUNCT,
            ),
            (
                "invisible group",
                Wire::default().begin(3, 0).ident(0, "a").end(),
                OP_BEGIN,
            ),
            (
                "group with a user span",
                Wire::default().begin(0, USER).ident(0, "a").end(),
                OP_BEGIN,
            ),
        ];
        for (what, wire, op) in cases {
            let (_, ops) = planned(&wire);
            assert_eq!(ops.first(), Some(&op), "{what}: {ops:?}");
        }
        // And their well-behaved neighbours travel as text.
        let plain = Wire::default()
            .literal(0, "\"a\\\"b\"")
            .literal(0, "b\"x\"")
            .literal(0, "\"s\"suffix")
            .literal(0, "1.5f32")
            .punct(0, '/', true)
            .punct(0, '=', false)
            .begin(2, 0)
            .end();
        assert_eq!(planned(&plain).1, [OP_RUN]);
    }

    #[test]
    fn broken_records_are_refused() {
        let cases: Vec<(&str, Vec<u8>)> = vec![
            (
                "truncated identifier",
                Wire::default().ident(0, "abc").0[..10].to_vec(),
            ),
            ("end without a begin", Wire::default().end().0),
            ("begin without an end", Wire::default().begin(0, 0).0),
            ("bad tag", vec![9]),
            ("bad spacing", vec![1, 0, 0, 0, 0, b'+', 2]),
            ("bad delimiter", Wire::default().begin(4, 0).end().0),
            ("ends only", vec![4; 64]),
        ];
        for (what, bytes) in cases {
            assert!(plan(&bytes, Some(0)).is_none(), "{what}");
        }
        assert!(plan(&[], Some(0)).is_some_and(|plan| plan.text.is_empty() && plan.ops.is_empty()));
    }
}
