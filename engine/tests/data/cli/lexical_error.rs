// The lexer's error stops everything: nothing is expanded or printed.
#[derive(kestrow_derive::ULE)]
#[repr(transparent)]
struct Byte(u8);

const SIGIL: char = 'ab';
