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

namespace {

// The list of the fields before the last, as the runtime takes it.
TokenStream prefix_fields(const Item& item, ule::FieldTypes types) {
    const Vec<Field>& all = item.fields.list;
    auto prefix = utils::FieldInfo::make_list(all.data(), all.data() + all.size() - 1);
    return ule::field_list(prefix, types);
}

}  // namespace

TokenStream derive_impl(const Item& item) {
    if (auto error = ule::check_layout(item, "derive(VarULE)")) return error->to_compile_error();
    if (item.fields.list.empty())
        return internal_error("Already verified that struct is not empty");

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
                <$last_ty as ::kestrow::ule::VarULE>::validate_bytes(last_field_bytes)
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
        }
    )"};
    auto fields = prefix_fields(item, ule::FieldTypes::Users);
    return varule_impl.expand({{"fields", fields},
                               {"name", item.ident},
                               {"where", item.generics.where_clause},
                               {"last_ty", item.fields.list.back().ty.tokens}});
}

TokenStream record_impl(const Item& companion, const VarTail& tail) {
    if (auto error = ule::check_layout(companion, "derive(VarULE)")) {
        return error->to_compile_error();
    }
    if (companion.fields.list.empty()) return internal_error("A companion has a tail field");

    // The layout is named once, in the VarRecord impl: the validator, the
    // reads, the encoder and the faults' walk all take it from there. The
    // companion's fields are the list's and the tail's, in that order, which
    // is what VarRecord's implementations promise.
    //
    // The read casts the tail's pointer metadata, a length, onto a pointer to
    // the start of the whole input: for a packed struct that metadata is the
    // struct's own.
    static const Template record{R"(
        unsafe impl ::kestrow::__kestrow_internal_reexport::VarRecord for $name $where {
            type Fixed = $fields;
            type Tail = $tail;
            const NAMES: &'static [&'static ::core::primitive::str] = &[$names];
        }
        unsafe impl ::kestrow::ule::VarULE for $name $where {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                $validate
            }
            #[inline]
            unsafe fn from_bytes_unchecked(bytes: &[::core::primitive::u8]) -> &Self {
                let tail = unsafe { ::kestrow::__kestrow_internal_reexport::var_record_tail::<Self>(bytes) };
                let len = (tail as *const _ as *const [::core::primitive::u8]).len();
                unsafe { &*(::core::ptr::slice_from_raw_parts(bytes.as_ptr(), len) as *const Self) }
            }
            fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
                ::kestrow::__kestrow_internal_reexport::locate_var_record::<Self>(bytes, at)
            }
        }
    )"};
    static const Template in_runtime{
        "::kestrow::__kestrow_internal_reexport::var_record::<Self>(bytes)"};
    static const Template written{R"(
        let last_field_bytes = ::kestrow::__kestrow_internal_reexport::prefix::<
            Self, <Self as ::kestrow::__kestrow_internal_reexport::VarRecord>::Fixed>(bytes)?;
        $check
    )"};
    TokenStream validate =
        tail.written_check ? written.expand({{"check", *tail.written_check}}) : in_runtime.expand();
    auto fields = prefix_fields(companion, ule::FieldTypes::KnownULE);
    return record.expand({{"name", companion.ident},
                          {"where", companion.generics.where_clause},
                          {"fields", fields},
                          {"tail", tail.type},
                          {"names", tail.names},
                          {"validate", kestrow::move(validate)}});
}

}  // namespace kestrow::varule
