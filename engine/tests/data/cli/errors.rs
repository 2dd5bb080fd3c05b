// Macro uses that fail: each error is reported as rustc reports it, and the
// compile_error! stays in the printed expansion.

#[derive(Clone, kestrow_derive::ULE)]
struct NotPacked {
    a: u8,
}

pub mod nested {
    #[kestrow_derive::make_ule(WrapperULE)]
    pub struct Wrapper<T> { pub value: T }

    #[kestrow_derive::make_ule]
    pub struct Unnamed { pub value: u8 }

	#[kestrow_derive::make_varule(ChoiceULE)]
	pub enum Choice { A(String) }

    // A gap in the discriminants: the enum stays, the error sits in the output.
    #[kestrow_derive::make_ule(LevelULE)]
    #[repr(u8)]
    #[derive(Copy, Clone)]
    pub enum Level { Low = 1, High = 3 }
}

// Still expanded, whatever failed before it.
#[derive(kestrow_derive::ULE, Copy, Clone)]
#[repr(transparent)]
pub struct Fine(u8);
