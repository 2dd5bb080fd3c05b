//! `#[derive(ULE)]` written the usual way, on syn 2, quote and proc-macro2.
//!
//! It writes the same implementation as `kestrow_derive::ULE` for the
//! structs it accepts, so the two can be compared on build cost and on the
//! cost of each use.

use proc_macro::TokenStream;
use proc_macro2::{Ident, Span};
use quote::quote;
use syn::spanned::Spanned;
use syn::{parse_macro_input, Data, DeriveInput, Error};

#[proc_macro_derive(ULE)]
pub fn ule_derive(input: TokenStream) -> TokenStream {
    let input = parse_macro_input!(input as DeriveInput);
    match derive(&input) {
        Ok(tokens) => tokens.into(),
        Err(error) => error.to_compile_error().into(),
    }
}

fn derive(input: &DeriveInput) -> syn::Result<proc_macro2::TokenStream> {
    if !packed_or_transparent(input)? {
        return Err(Error::new_spanned(
            input,
            "derive(ULE) must be applied to a #[repr(C, packed)] or #[repr(transparent)] type",
        ));
    }
    if !input.generics.params.is_empty() {
        return Err(Error::new_spanned(
            &input.generics,
            "derive(ULE) must be applied to a struct without any generics",
        ));
    }
    let Data::Struct(data) = &input.data else {
        return Err(Error::new_spanned(input, "derive(ULE) must be applied to a struct"));
    };
    if data.fields.is_empty() {
        return Err(Error::new_spanned(input, "derive(ULE) must be applied to a non-empty struct"));
    }

    let name = &input.ident;
    let mut validators = quote! { const ZERO: usize = 0; };
    let mut prev = Ident::new("ZERO", Span::call_site());
    for (i, field) in data.fields.iter().enumerate() {
        let span = field.span();
        let size = Ident::new(&format!("SIZE_{i}"), span);
        let offset = Ident::new(&format!("OFFSET_{i}"), span);
        let ty = &field.ty;
        validators.extend(quote! {
            ;
            const #size: usize = ::core::mem::size_of::<#ty>();
            const #offset: usize = #prev + #size;
            if let Some(bytes) = bytes.get(#prev..#prev + #size) {
                <#ty as kestrow::ule::ULE>::validate_bytes(bytes)?;
            } else {
                return Err(kestrow::ule::UleError::parse::<Self>());
            };
        });
        prev = offset;
    }

    Ok(quote! {
        unsafe impl kestrow::ule::ULE for #name {
            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
                const SIZE: usize = ::core::mem::size_of::<#name>();
                #[allow(clippy::modulo_one)]
                if bytes.len() % SIZE != 0 {
                    return Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
                }
                #[allow(clippy::indexing_slicing)]
                for chunk in bytes.chunks_exact(SIZE) {
                    let bytes = chunk;
                    #validators
                    debug_assert_eq!(#prev, SIZE);
                }
                Ok(())
            }
        }
    })
}

/// Whether the item is `#[repr(C, packed)]` (in one attribute or several)
/// or `#[repr(transparent)]`.
fn packed_or_transparent(input: &DeriveInput) -> syn::Result<bool> {
    let (mut c, mut packed, mut transparent) = (false, false, false);
    for attr in input.attrs.iter().filter(|attr| attr.path().is_ident("repr")) {
        attr.parse_nested_meta(|meta| {
            if meta.path.is_ident("C") {
                c = true;
            } else if meta.path.is_ident("packed") {
                packed = true;
            } else if meta.path.is_ident("transparent") {
                transparent = true;
            }
            if meta.input.peek(syn::token::Paren) {
                let _ = meta.input.parse::<proc_macro2::Group>()?;
            }
            Ok(())
        })?;
    }
    Ok((c && packed) || transparent)
}
