//! The installed tool, run on files as a user runs it.

use std::path::PathBuf;
use std::process::{Command, Output};

fn run(name: &str, source: &str, extra: &[&str]) -> Output {
    let path = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join(name);
    std::fs::write(&path, source).expect("writing the input file");
    Command::new(env!("CARGO_BIN_EXE_kestrow-expand"))
        .args(extra)
        .arg("--no-format")
        .arg(&path)
        .output()
        .expect("running kestrow-expand")
}

fn text(bytes: &[u8]) -> String {
    String::from_utf8(bytes.to_vec()).expect("UTF-8 output")
}

#[test]
fn expands_every_macro_through_the_one_dependency_paths() {
    let source = r#"use std::borrow::Cow;

#[derive(kestrow::ULE, Clone, Copy)]
#[repr(C, packed)]
pub struct Header { pub version: u8 }

#[kestrow::make_varule(PersonULE)]
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct Person<'a> { pub id: u32, pub name: Cow<'a, str> }

fn untouched() -> u8 { 7 }
"#;
    let out = run("expands.rs", source, &[]);
    let stdout = text(&out.stdout);
    assert_eq!(out.status.code(), Some(0), "stderr: {}", text(&out.stderr));
    for wanted in [
        "use std::borrow::Cow;\n",
        "#[derive(Clone, Copy)]\n#[repr(C, packed)]\npub struct Header",
        "unsafe impl ::kestrow::ule::ULE for Header",
        "unsafe impl ::kestrow::ule::VarULE for PersonULE",
        "fn untouched() -> u8 { 7 }\n",
    ] {
        assert!(stdout.contains(wanted), "missing {wanted:?} in:\n{stdout}");
    }
    assert!(
        !stdout.contains("make_varule"),
        "the attribute macro stays in:\n{stdout}"
    );
}

#[test]
fn failures_are_reported_with_their_position_and_status() {
    let generic = "\n#[kestrow::make_ule(WrapperULE)]\npub struct Wrapper<T> { pub value: T }\n";
    let out = run("generic.rs", generic, &[]);
    let stderr = text(&out.stderr);
    assert_eq!(out.status.code(), Some(1));
    assert!(
        stderr.contains("must be applied to a struct without any generics"),
        "{stderr}"
    );
    assert!(stderr.contains("generic.rs:3:19"), "{stderr}");
    assert!(text(&out.stdout).contains("compile_error!"));

    let out = run("unused.rs", "", &["--bogus"]);
    assert_eq!(out.status.code(), Some(2));
    assert!(text(&out.stderr).contains("unknown option `--bogus`"));
}
