#include "varule/derive.h"

#include "base/string.h"
#include "base/str.h"

#include "syntax/error.h"
#include "syntax/template.h"
#include "ule/derive.h"
#include "ule/layout_check.h"
#include "utils/field_info.h"

namespace kestrow::varule {

namespace {

// The prefix-size constant lives next to the user's item, so its name is
// made from the struct's. A raw name such as `r#type` loses its `r#`, which
// would not be valid in the middle of an identifier.
TokenTree ule_size_ident(const TokenTree& name) {
    Str text = name.text;
    if (text.starts_with("r#")) text.remove_prefix(2);
    return TokenTree::ident("__IMPL_VarULE_FOR_" + String(text) + "_ULE_SIZE");
}

// "+ size_of::<A>() + size_of::<B>() ..." over the fixed-size prefix.
TokenStream prefix_sizes(const Vec<utils::FieldInfo>& prefix) {
    static const Template size_term{"+ ::core::mem::size_of::<$ty>()"};
    TokenStream sizes;
    for (const auto& info : prefix) size_term.expand_into(sizes, {{"ty", info.field->ty.tokens}});
    return sizes;
}

// The prefix validators; with no prefix, just the `ZERO` they would have declared.
ule::Validators prefix_validators(const Vec<utils::FieldInfo>& prefix) {
    static const Template zero_only{"const ZERO: usize = 0;"};
    if (!prefix.empty()) return ule::generate_ule_validators(prefix);
    return ule::Validators{zero_only.expand(), TokenTree::ident("ZERO")};
}

}  // namespace

TokenStream derive_impl(const Item& item, Optional<TokenStream> custom_validator) {
    if (auto error = ule::check_layout(item, "derive(VarULE)")) return error->to_compile_error();

    const Vec<Field>& all = item.fields.list;
    if (all.empty()) return internal_error("Already verified that struct is not empty");
    const Field& last = all.back();
    auto prefix = utils::FieldInfo::make_list(all.data(), all.data() + all.size() - 1);

    TokenStream sizes = prefix_sizes(prefix);
    auto [validators, last_offset] = prefix_validators(prefix);
    TokenTree ule_size = ule_size_ident(item.ident);

    static const Template default_tail{
        "<$last_ty as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;"};
    TokenStream tail_validator = custom_validator ? kestrow::move(*custom_validator)
                                                  : default_tail.expand({{"last_ty", last.ty.tokens}});

    // The prefix constants come later in the block than their first use;
    // constants are visible in the whole block.
    //
    // The cast keeps the tail's pointer metadata and puts it on a pointer to
    // the start of the whole input: for a packed struct that metadata is the
    // struct's own.
    static const Template varule_impl{R"(
        const $ule_size: usize = 0 $sizes;
        unsafe impl kestrow::ule::VarULE for $name {
            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
                debug_assert_eq!($last_offset, $ule_size);
                let Some(last_field_bytes) = bytes.get($last_offset..) else {
                    return Err(kestrow::ule::UleError::parse::<Self>());
                };
                $validators
                $tail_validator
                Ok(())
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[u8]) -> &Self {
                let unsized_bytes = bytes.get_unchecked($ule_size..);
                let unsized_ref = <$last_ty as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes);
                let (_ptr, metadata): (usize, usize) = ::core::mem::transmute(unsized_ref);
                let entire_struct_as_slice: *const [u8] =
                    ::core::slice::from_raw_parts(bytes.as_ptr(), metadata);
                &*(entire_struct_as_slice as *const Self)
            }
        }
    )"};
    return varule_impl.expand({{"ule_size", ule_size},
                               {"sizes", kestrow::move(sizes)},
                               {"name", item.ident},
                               {"last_offset", last_offset},
                               {"validators", kestrow::move(validators)},
                               {"tail_validator", kestrow::move(tail_validator)},
                               {"last_ty", last.ty.tokens}});
}

}  // namespace kestrow::varule
