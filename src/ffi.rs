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

/// How to rebuild an expansion's tokens (src/plan.cpp): the source text of
/// its runs of call-site tokens and the operations for everything else.
pub(crate) struct Plan {
    pub(crate) text: Vec<u8>,
    pub(crate) ops: Vec<u32>,
}

/// Plans the rebuilding of `wire`; `None` when the bytes break the format.
pub(crate) fn plan(wire: &[u8]) -> Option<Plan> {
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
