#include "syntax/template.h"
#include "ule/derive.h"

namespace kestrow::ule {

Validators generate_ule_validators(const Vec<utils::FieldInfo>& fields) {
    // A range outside `bytes` cannot happen when the field sizes add up to
    // the element size; it is an error rather than a panic all the same.
    static const Template validate_field{R"(
        if let ::core::option::Option::Some(bytes) = bytes.get($prev..$prev + $size) {
            <$T as kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return ::core::result::Result::Err(kestrow::ule::UleError::parse::<Self>());
        }
    )"};
    auto per_field = [](const utils::FieldInfo& info, const TokenTree& prev,
                        const TokenTree& size) {
        return validate_field.expand(
            {{"prev", prev}, {"size", size}, {"T", info.field->ty.tokens}});
    };
    auto offsets = utils::generate_per_field_offsets(fields, false, per_field);
    return Validators{kestrow::move(offsets.code), kestrow::move(offsets.last_offset)};
}

}  // namespace kestrow::ule
