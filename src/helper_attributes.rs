// Included at the crate root, where proc-macro registrations must be. The
// runtime re-exports these as `kestrow::skip_derive` and `kestrow::format`.
// There is no such `derive`: a glob import of the crate would bring it into
// the user's module, where it would take the place of the built-in
// `#[derive(..)]`.

/// Helper attribute of [`make_ule`](macro@make_ule) and
/// [`make_varule`](macro@make_varule): `#[kestrow::skip_derive(Ord, ..)]`
/// written after the macro's attribute leaves those impls out.
///
/// Resolved as an attribute of its own it is a compile error that says where
/// it belongs.
#[proc_macro_attribute]
pub fn skip_derive(_argument: TokenStream, item: TokenStream) -> TokenStream {
    misplaced::expand(misplaced::Helper::SkipDerive, item)
}

/// Helper attribute of [`make_varule`](macro@make_varule):
/// `#[kestrow::format(kestrow::vecs::Index32)]` written after the macro's
/// attribute sets the index format of the multi-field tail.
///
/// Resolved as an attribute of its own it is a compile error that says where
/// it belongs.
#[proc_macro_attribute]
pub fn format(_argument: TokenStream, item: TokenStream) -> TokenStream {
    misplaced::expand(misplaced::Helper::Format, item)
}
