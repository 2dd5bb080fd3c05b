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
        ops_len: *mut usize,
    ) -> u32;

    fn kestrow_free(buffer: *mut u8, len: usize);
}

// `size_t` is `usize` on every target rustc supports; the declarations above
// rely on it.
const _: () = assert!(std::mem::size_of::<usize>() == std::mem::size_of::<*const c_void>());

/// The engine's answer: the plan of the output token stream, or the message
/// of an internal failure.
pub(crate) enum Outcome {
    Tokens(Plan),
    InternalError(String),
}

/// The kinds of a plan's operations (engine/lib/kestrow_engine.h).
pub(crate) const OP_COPY: u32 = 0;
pub(crate) const OP_IDENT: u32 = 1;
pub(crate) const OP_RAW_IDENT: u32 = 2;
pub(crate) const OP_PUNCT: u32 = 3;
pub(crate) const OP_LITERAL: u32 = 4;
pub(crate) const OP_BEGIN: u32 = 5;
pub(crate) const OP_END: u32 = 6;

/// One step of rebuilding the output (engine/lib/bridge_plan.h): its kind, a
/// span id and two operands. The distinct identifiers and punctuation are
/// built once each, in order, and `OP_COPY` repeats the one it numbers.
pub(crate) type Op = [u32; 4];

/// How to rebuild an expansion's tokens: the operations, then the texts
/// they point into, in one engine buffer.
pub(crate) struct Plan {
    buffer: EngineBuffer,
    ops: usize,
}

impl Plan {
    pub(crate) fn ops(&self) -> &[Op] {
        if self.ops == 0 {
            return &[];
        }
        // SAFETY: `Plan::new` checked that the buffer starts with `ops`
        // operations' worth of initialised bytes, aligned for `Op` (four
        // `u32` with no padding, any bit pattern valid); the buffer lives
        // as long as `self`.
        unsafe { std::slice::from_raw_parts(self.buffer.ptr.cast::<Op>(), self.ops) }
    }

    pub(crate) fn texts(&self) -> &[u8] {
        &self.buffer.bytes()[self.ops * std::mem::size_of::<Op>()..]
    }

    /// `None` when the buffer cannot hold `ops` operations where they must be.
    fn new(buffer: EngineBuffer, ops: usize) -> Option<Plan> {
        let room = buffer.bytes().len() / std::mem::size_of::<Op>();
        let aligned = buffer.ptr.cast::<Op>().is_aligned();
        if ops > room || (ops > 0 && !aligned) {
            return None;
        }
        Some(Plan { buffer, ops })
    }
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
    let mut ops_len: usize = 0;
    // SAFETY: both inputs are valid for their lengths during the call; the
    // engine writes the three out-parameters and lets nothing unwind.
    let status = unsafe {
        kestrow_expand(
            kind as u32,
            arg.as_ptr(),
            arg.len(),
            item.as_ptr(),
            item.len(),
            &mut out,
            &mut out_len,
            &mut ops_len,
        )
    };
    let buffer = EngineBuffer {
        ptr: out,
        len: out_len,
    };
    match status {
        KESTROW_OK => match Plan::new(buffer, ops_len) {
            Some(plan) => Outcome::Tokens(plan),
            None => Outcome::InternalError(
                "internal error: the engine's answer does not hold its operations".into(),
            ),
        },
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
