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
    fn kestrow_bridge_plan_room(len: usize) -> usize;

    fn kestrow_bridge_plan(wire: *const u8, len: usize, ops: *mut u32, ops_len: *mut usize) -> u32;
}

/// The kinds of a plan's operations (engine/lib/kestrow_engine.h).
pub(crate) const OP_COPY: u32 = 0;
pub(crate) const OP_IDENT: u32 = 1;
pub(crate) const OP_RAW_IDENT: u32 = 2;
pub(crate) const OP_PUNCT: u32 = 3;
pub(crate) const OP_LITERAL: u32 = 4;
pub(crate) const OP_BEGIN: u32 = 5;
pub(crate) const OP_END: u32 = 6;

/// How to rebuild an expansion's tokens (engine/lib/bridge_plan.cpp): each
/// operation is its kind, a span id and two operands. The distinct tokens are
/// built once each, in order, and `OP_COPY` repeats the one it numbers.
pub(crate) type Op = [u32; 4];

/// Plans the rebuilding of `wire`; `None` when the bytes break the format.
pub(crate) fn plan(wire: &[u8]) -> Option<Vec<Op>> {
    // SAFETY: a pure function of its argument.
    let room = unsafe { kestrow_bridge_plan_room(wire.len()) };
    let mut ops: Vec<Op> = Vec::with_capacity(room / 4);
    let mut ops_len = 0usize;
    // SAFETY: the pass reads `wire.len()` bytes and writes at most `room`
    // words, the capacity reserved above (an `Op` is four `u32` with no
    // padding); it reports how many operations it wrote.
    let status = unsafe {
        kestrow_bridge_plan(
            wire.as_ptr(),
            wire.len(),
            ops.as_mut_ptr().cast::<u32>(),
            &mut ops_len,
        )
    };
    if status != 0 || ops_len > ops.capacity() {
        return None;
    }
    // SAFETY: the pass initialised that many operations.
    unsafe { ops.set_len(ops_len) };
    Some(ops)
}

#[cfg(test)]
mod tests {
    //! The planning pass alone: which tokens are built and which are copies.
    //! (That the tokens rebuilt from a plan are the engine's is shown by the
    //! crate's run-pass and UI tests, which go through it.)

    use super::{
        plan, Op, OP_BEGIN, OP_COPY, OP_END, OP_IDENT, OP_LITERAL, OP_PUNCT, OP_RAW_IDENT,
    };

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

    /// The plan as kinds, with each built token's text or character and
    /// each copy's number.
    fn planned(wire: &Wire) -> Vec<(u32, String)> {
        let text = |op: &Op| String::from_utf8_lossy(&wire.0[op[2] as usize..][..op[3] as usize]);
        plan(&wire.0)
            .expect("well-formed records")
            .iter()
            .map(|op| {
                let what = match op[0] {
                    OP_IDENT | OP_RAW_IDENT | OP_LITERAL => text(op).into_owned(),
                    OP_PUNCT => {
                        format!("{}{}", op[2] as u8 as char, ["", " joint"][op[3] as usize])
                    }
                    OP_COPY | OP_BEGIN => op[2].to_string(),
                    _ => String::new(),
                };
                (op[0], what)
            })
            .collect()
    }

    fn op(kind: u32, what: &str) -> (u32, String) {
        (kind, what.to_owned())
    }

    #[test]
    fn repeated_tokens_are_copies_of_the_first() {
        // `::core::u8 (::core, 1)` with every token but the `u8` repeated.
        let wire = Wire::default()
            .punct(0, ':', true)
            .punct(0, ':', false)
            .ident(0, "core")
            .punct(0, ':', true)
            .punct(0, ':', false)
            .ident(0, "u8")
            .begin(0, 0)
            .punct(0, ':', true)
            .punct(0, ':', false)
            .ident(0, "core")
            .literal(0, "1")
            .literal(0, "1")
            .end();
        assert_eq!(
            planned(&wire),
            [
                op(OP_PUNCT, ": joint"),
                op(OP_PUNCT, ":"),
                op(OP_IDENT, "core"),
                op(OP_COPY, "0"),
                op(OP_COPY, "1"),
                op(OP_IDENT, "u8"),
                op(OP_BEGIN, "0"),
                op(OP_COPY, "0"),
                op(OP_COPY, "1"),
                op(OP_COPY, "2"),
                op(OP_LITERAL, "1"),
                op(OP_COPY, "4"),
                op(OP_END, ""),
            ]
        );
    }

    #[test]
    fn tokens_that_differ_in_anything_are_built_apart() {
        // Each case: a token, then one that differs from it in one way only.
        let cases: Vec<(&str, Wire, (u32, String))> = vec![
            (
                "span",
                Wire::default().ident(0, "T").ident(USER, "T"),
                op(OP_IDENT, "T"),
            ),
            (
                "spacing",
                Wire::default().punct(0, '&', false).punct(0, '&', true),
                op(OP_PUNCT, "& joint"),
            ),
            (
                "kind",
                Wire::default().ident(0, "a").literal(0, "a"),
                op(OP_LITERAL, "a"),
            ),
            (
                "rawness",
                Wire::default().ident(0, "type").ident(0, "r#type"),
                op(OP_RAW_IDENT, "type"),
            ),
            (
                "length",
                Wire::default().ident(0, "ab").ident(0, "a"),
                op(OP_IDENT, "a"),
            ),
            (
                "character",
                Wire::default().punct(0, '<', false).punct(0, '>', false),
                op(OP_PUNCT, ">"),
            ),
        ];
        for (what, wire, second) in cases {
            let ops = planned(&wire);
            assert_eq!(ops.len(), 2, "{what}: {ops:?}");
            assert_eq!(ops[1], second, "{what}");
        }
    }

    #[test]
    fn many_distinct_tokens_keep_their_numbers() {
        // Enough tokens to fill any small table, each repeated once after
        // all of them.
        let names: Vec<String> = (0..3000).map(|i| format!("name{i}")).collect();
        let mut wire = Wire::default();
        for name in names.iter().chain(&names) {
            wire = wire.ident(0, name);
        }
        let ops = planned(&wire);
        for (i, name) in names.iter().enumerate() {
            assert_eq!(ops[i], op(OP_IDENT, name));
            assert_eq!(ops[names.len() + i], op(OP_COPY, &i.to_string()));
        }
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
            assert!(plan(&bytes).is_none(), "{what}");
        }
        assert!(plan(&[]).is_some_and(|ops| ops.is_empty()));
    }
}
