//! `kestrow-expand`: the engine's command-line tool, built by cargo.
//!
//! The tool is C++ (engine/cli/ over the macro engine); build.rs compiles it
//! into this binary and `main` hands it the command line.

use std::ffi::{c_char, c_int, CString};

extern "C" {
    fn kestrow_expand_run(argc: c_int, argv: *mut *mut c_char) -> c_int;
}

fn main() {
    #[cfg(unix)]
    let arguments: Vec<CString> = {
        use std::os::unix::ffi::OsStringExt;
        std::env::args_os()
            .map(|argument| CString::new(argument.into_vec()).unwrap_or_else(|_| unusable()))
            .collect()
    };
    #[cfg(not(unix))]
    let arguments: Vec<CString> = std::env::args_os()
        .map(|argument| {
            let text = argument.into_string().unwrap_or_else(|_| unusable());
            CString::new(text).unwrap_or_else(|_| unusable())
        })
        .collect();

    let mut pointers: Vec<*mut c_char> = arguments
        .iter()
        .map(|argument| argument.as_ptr().cast_mut())
        .collect();
    let argc = c_int::try_from(pointers.len()).unwrap_or_else(|_| unusable());
    pointers.push(std::ptr::null_mut());
    // SAFETY: `pointers` holds `argc` NUL-terminated strings followed by a null
    // pointer, as a C `main` receives them; they outlive the call, and the tool
    // does not write through them.
    let status = unsafe { kestrow_expand_run(argc, pointers.as_mut_ptr()) };
    // `exit` flushes the C standard streams the tool wrote to.
    std::process::exit(status);
}

/// An argument the C command line cannot carry (an inner NUL byte).
fn unusable() -> ! {
    eprintln!("error: an argument contains a NUL byte");
    std::process::exit(2);
}
