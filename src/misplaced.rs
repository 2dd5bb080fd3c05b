//! The helper attributes as attributes of their own.
//!
//! `#[kestrow::skip_derive(..)]` and `#[kestrow::format(..)]` (like
//! `#[kestrow::derive(..)]`, which has no stand-in: see helper_attributes.rs)
//! are read, and removed, by `make_ule` and
//! `make_varule` when they are written below the macro's attribute. Written
//! above it, or on an item without one, the compiler resolves them as
//! attributes themselves; the runtime re-exports these so that the user gets
//! one error saying where the attribute belongs instead of a failed name
//! lookup. The item is passed on unchanged, so the rest of the expansion
//! goes ahead and reports nothing twice.

use proc_macro::{Delimiter, Span, TokenStream, TokenTree};

/// The attribute macros that read a given helper attribute.
#[derive(Clone, Copy)]
pub(crate) enum Helper {
    SkipDerive,
    Format,
}

impl Helper {
    fn name(self) -> &'static str {
        match self {
            Helper::SkipDerive => "skip_derive",
            Helper::Format => "format",
        }
    }

    fn readers(self) -> &'static [&'static str] {
        match self {
            Helper::SkipDerive => &["make_ule", "make_varule"],
            Helper::Format => &["make_varule"],
        }
    }
}

/// The error for `helper` written where no macro reads it, followed by `item`.
pub(crate) fn expand(helper: Helper, item: TokenStream) -> TokenStream {
    let message = message(helper, reader_below(&item, helper.readers()));
    // The attribute's own span.
    let mut out = crate::wire::compile_error(&message, Span::call_site());
    out.extend(item);
    out
}

fn message(helper: Helper, reader_below: Option<&str>) -> String {
    let name = helper.name();
    match reader_below {
        Some(reader) => format!(
            "#[kestrow::{name}(..)] must be written after #[{reader}(..)]: \
             the macro reads the helper attributes below its own, so move this one down"
        ),
        None => {
            let readers: Vec<String> = helper
                .readers()
                .iter()
                .map(|reader| format!("#[{reader}(..)]"))
                .collect();
            format!(
                "#[kestrow::{name}(..)] is a helper attribute of {}: \
                 write it after that attribute on the same item (it does nothing on its own)",
                readers.join(" or ")
            )
        }
    }
}

/// The name of the first attribute of `item` that is one of `readers`, by the
/// last segment of its path (`r#make_ule` is `make_ule`, as the compiler reads it).
fn reader_below(item: &TokenStream, readers: &[&'static str]) -> Option<&'static str> {
    let mut tokens = item.clone().into_iter().peekable();
    while let Some(token) = tokens.next() {
        let TokenTree::Punct(punct) = &token else {
            // Attributes come first; the item itself starts here.
            return None;
        };
        if punct.as_char() != '#' {
            return None;
        }
        let Some(TokenTree::Group(group)) = tokens.next() else {
            return None;
        };
        if group.delimiter() != Delimiter::Bracket {
            return None;
        }
        let last_segment = group
            .stream()
            .into_iter()
            .take_while(|token| match token {
                TokenTree::Ident(_) => true,
                TokenTree::Punct(punct) => punct.as_char() == ':',
                _ => false,
            })
            .filter_map(|token| match token {
                TokenTree::Ident(ident) => Some(ident.to_string()),
                _ => None,
            })
            .last();
        if let Some(name) = last_segment {
            let name = name.strip_prefix("r#").unwrap_or(&name);
            if let Some(reader) = readers.iter().find(|reader| **reader == name) {
                return Some(reader);
            }
        }
    }
    None
}
