#include "varule/derive.h"

#include "base/format.h"
#include "base/str.h"
#include "base/string.h"
#include "syntax/error.h"
#include "syntax/template.h"
#include "ule/derive.h"
#include "ule/layout_check.h"
#include "utils/field_info.h"

namespace kestrow::varule {

TokenStream derive_impl(const Item& item, Optional<TokenStream> custom_validator,
                        ule::FieldTypes types, Optional<VarTail> tail) {
    if (auto error = ule::check_layout(item, "derive(VarULE)")) return error->to_compile_error();

    const Vec<Field>& all = item.fields.list;
    if (all.empty()) return internal_error("Already verified that struct is not empty");
    const Field& last = all.back();
    auto prefix = utils::FieldInfo::make_list(all.data(), all.data() + all.size() - 1);

    TokenStream fields = ule::field_list(prefix, types);

    static const Template default_tail{
        "<$last_ty as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)"};
    TokenStream tail_validator = custom_validator
                                     ? kestrow::move(*custom_validator)
                                     : default_tail.expand({{"last_ty", last.ty.tokens}});

    // The prefix is checked field by field at the sums of the sizes before
    // each, as the packed layout places them, and the tail after it.
    //
    // The cast keeps the tail's pointer metadata and puts it on a pointer to
    // the start of the whole input: for a packed struct that metadata is the
    // struct's own. The tail's metadata is a length, so its pointer casts to
    // a byte slice pointer with the same length.
    static const Template varule_impl{R"(
        unsafe impl ::kestrow::ule::VarULE for $name $where {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                let last_field_bytes = ::kestrow::__kestrow_internal_reexport::prefix::<Self, $fields>(bytes)?;
                $tail_validator
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[::core::primitive::u8]) -> &Self {
                let __kestrow_prefix_size = <$fields as ::kestrow::__kestrow_internal_reexport::Fields>::SIZE;
                let unsized_bytes = unsafe { bytes.get_unchecked(__kestrow_prefix_size..) };
                let unsized_ref = unsafe { <$last_ty as ::kestrow::ule::VarULE>::from_bytes_unchecked(unsized_bytes) };
                let unsized_ptr = unsized_ref as *const $last_ty as *const [::core::primitive::u8];
                let entire_struct = ::core::ptr::slice_from_raw_parts(bytes.as_ptr(), unsized_ptr.len()) as *const Self;
                unsafe { &*entire_struct }
            }
            $locate
        }
    )"};
    // The faults' walk through the fields, for the companions of make_varule,
    // whose tails are known to be VarULE: for a user's struct the bound on its
    // tail would be one more error where the tail is not.
    static const Template locate_fault{R"(
        fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
            ::kestrow::__kestrow_internal_reexport::locate_var_record::<Self, $fields, $tail>(bytes, at, &[$names])
        }
    )"};
    TokenStream locate;
    if (tail) {
        locate =
            locate_fault.expand({{"fields", fields}, {"tail", tail->type}, {"names", tail->names}});
    }
    return varule_impl.expand({{"fields", fields},
                               {"name", item.ident},
                               {"where", item.generics.where_clause},
                               {"tail_validator", kestrow::move(tail_validator)},
                               {"last_ty", last.ty.tokens},
                               {"locate", kestrow::move(locate)}});
}

}  // namespace kestrow::varule
