#include "ule/derive.h"

#include "syntax/template.h"
#include "ule/layout_check.h"

namespace kestrow::ule {

TokenStream derive_impl(const Item& item) {
    if (auto error = check_layout(item, "derive(ULE)")) return error->to_compile_error();

    auto fields = utils::FieldInfo::make_list(item.fields.list);
    auto [validators, last_offset] = generate_ule_validators(fields);

    // Each chunk is rebound as `bytes`, so the field validators, which read
    // `bytes`, check one element at a time and every element gets checked.
    static const Template ule_impl{R"(
        unsafe impl kestrow::ule::ULE for $name {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), kestrow::ule::UleError> {
                const __KESTROW_SIZE: ::core::primitive::usize = ::core::mem::size_of::<$name>();
                #[allow(clippy::modulo_one)]
                if bytes.len() % __KESTROW_SIZE != 0 {
                    return ::core::result::Result::Err(kestrow::ule::UleError::length::<Self>(bytes.len()));
                }
                #[allow(clippy::indexing_slicing)]
                for chunk in bytes.chunks_exact(__KESTROW_SIZE) {
                    let bytes = chunk;
                    $validators
                    ::core::debug_assert_eq!($last_offset, __KESTROW_SIZE);
                }
                ::core::result::Result::Ok(())
            }
        }
    )"};
    return ule_impl.expand({{"name", item.ident},
                            {"validators", kestrow::move(validators)},
                            {"last_offset", last_offset}});
}

}  // namespace kestrow::ule
