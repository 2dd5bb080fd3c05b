#include "varule/derive.h"

#include "base/str.h"
#include "base/string.h"
#include "syntax/error.h"
#include "syntax/template.h"
#include "ule/derive.h"
#include "ule/layout_check.h"
#include "utils/field_info.h"

namespace kestrow::varule {

namespace {

// "+ size_of::<A>() + size_of::<B>() ..." over the fixed-size prefix.
TokenStream prefix_sizes(const Vec<utils::FieldInfo>& prefix) {
    static const Template size_term{"+ ::core::mem::size_of::<$ty>()"};
    TokenStream sizes;
    for (const auto& info : prefix) size_term.expand_into(sizes, {{"ty", info.field->ty.tokens}});
    return sizes;
}

// The prefix validators; with no prefix, just the `ZERO` they would have declared.
ule::Validators prefix_validators(const Vec<utils::FieldInfo>& prefix) {
    static const Template zero_only{"const __KESTROW_ZERO: ::core::primitive::usize = 0;"};
    if (!prefix.empty()) return ule::generate_ule_validators(prefix);
    return ule::Validators{zero_only.expand(), TokenTree::ident("__KESTROW_ZERO")};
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

    static const Template default_tail{
        "<$last_ty as kestrow::ule::VarULE>::validate_bytes(last_field_bytes)?;"};
    TokenStream tail_validator = custom_validator
                                     ? kestrow::move(*custom_validator)
                                     : default_tail.expand({{"last_ty", last.ty.tokens}});

    // The prefix constants come later in the block than their first use;
    // constants are visible in the whole block. Every constant is local to
    // its function, under a name user code does not write.
    //
    // The cast keeps the tail's pointer metadata and puts it on a pointer to
    // the start of the whole input: for a packed struct that metadata is the
    // struct's own. The tail's metadata is a length, so its pointer casts to
    // a byte slice pointer with the same length.
    static const Template varule_impl{R"(
        unsafe impl kestrow::ule::VarULE for $name {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), kestrow::ule::UleError> {
                const __KESTROW_PREFIX_SIZE: ::core::primitive::usize = 0 $sizes;
                ::core::debug_assert_eq!($last_offset, __KESTROW_PREFIX_SIZE);
                let ::core::option::Option::Some(last_field_bytes) = bytes.get($last_offset..) else {
                    return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
                };
                $validators
                $tail_validator
                ::core::result::Result::Ok(())
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[::core::primitive::u8]) -> &Self {
                const __KESTROW_PREFIX_SIZE: ::core::primitive::usize = 0 $sizes;
                let unsized_bytes = unsafe { bytes.get_unchecked(__KESTROW_PREFIX_SIZE..) };
                let unsized_ref = unsafe { <$last_ty as kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes) };
                let unsized_ptr = unsized_ref as *const $last_ty as *const [::core::primitive::u8];
                let entire_struct = ::core::ptr::slice_from_raw_parts(bytes.as_ptr(), unsized_ptr.len()) as *const Self;
                unsafe { &*entire_struct }
            }
        }
    )"};
    return varule_impl.expand({{"sizes", kestrow::move(sizes)},
                               {"name", item.ident},
                               {"last_offset", last_offset},
                               {"validators", kestrow::move(validators)},
                               {"tail_validator", kestrow::move(tail_validator)},
                               {"last_ty", last.ty.tokens}});
}

}  // namespace kestrow::varule
