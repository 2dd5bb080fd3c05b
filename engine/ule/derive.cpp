#include "ule/derive.h"

#include "syntax/template.h"
#include "ule/layout_check.h"

namespace kestrow::ule {

TokenStream derive_impl(const Item& item) {
    if (auto error = check_layout(item, "derive(ULE)")) return error->to_compile_error();

    auto fields = utils::FieldInfo::make_list(item.fields.list);
    Validators v = generate_ule_validators(fields);

    // Fields that accept every byte leave the length check alone, in debug
    // builds too. Otherwise whole blocks of records come first, each checked
    // with no exit between its records, so that the loop does not depend on
    // the field validators being inlined into it; the first block that fails,
    // and the records after the last whole block, are checked one record at a
    // time for the first error. A block's length saturates rather than wraps
    // for a type past a sixteenth of the address space, whose records then all
    // go one at a time. Every local is the macro's own: the user's
    // field types cannot name them. No closure captures the offsets, so that
    // they fold as constants would.
    static const Template ule_impl{R"(
        unsafe impl ::kestrow::ule::ULE for $name $where {
            const ANY_BYTES_VALID: ::core::primitive::bool = $any_bytes_valid;

            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                let __kestrow_size = ::core::mem::size_of::<Self>();
                #[allow(clippy::modulo_one)]
                if bytes.len() % __kestrow_size != 0 {
                    return ::core::result::Result::Err(::kestrow::ule::UleError::length::<Self>(bytes.len()));
                }
                if <Self as ::kestrow::ule::ULE>::ANY_BYTES_VALID {
                    return ::core::result::Result::Ok(());
                }
                $lets
                ::core::debug_assert_eq!($last_offset, __kestrow_size);
                let mut __kestrow_rest = bytes;
                while let ::core::option::Option::Some((__kestrow_block, __kestrow_after)) =
                    __kestrow_rest.split_at_checked(__kestrow_size.saturating_mul(16))
                {
                    let mut __kestrow_valid = true;
                    for bytes in __kestrow_block.chunks_exact(__kestrow_size) {
                        __kestrow_valid &= $all_valid;
                    }
                    if !__kestrow_valid {
                        break;
                    }
                    __kestrow_rest = __kestrow_after;
                }
                for bytes in __kestrow_rest.chunks_exact(__kestrow_size) {
                    $checks
                }
                ::core::result::Result::Ok(())
            }
        }
    )"};
    return ule_impl.expand({{"name", item.ident},
                            {"where", item.generics.where_clause},
                            {"any_bytes_valid", kestrow::move(v.any_bytes_valid)},
                            {"lets", kestrow::move(v.lets)},
                            {"last_offset", v.last_offset},
                            {"all_valid", kestrow::move(v.all_valid)},
                            {"checks", kestrow::move(v.checks)}});
}

}  // namespace kestrow::ule
