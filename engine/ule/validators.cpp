#include "syntax/template.h"
#include "ule/derive.h"

namespace kestrow::ule {

Validators generate_ule_validators(const Vec<utils::FieldInfo>& fields) {
    // A range outside `bytes` cannot happen when the field sizes add up to
    // the element size; it is an error rather than a panic all the same.
    static const Template check{R"(
        if let ::core::option::Option::Some(bytes) = bytes.get($start..$end) {
            <$T as ::kestrow::ule::ULE>::validate_bytes(bytes)?;
        } else {
            return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>());
        }
    )"};
    // The same verdict as a value, to be combined over many records with no
    // branch between them.
    static const Template valid{R"(
        match bytes.get($start..$end) {
            ::core::option::Option::Some(bytes) => <$T as ::kestrow::ule::ULE>::validate_bytes(bytes).is_ok(),
            ::core::option::Option::None => false,
        }
    )"};
    static const Template any_bytes{"<$T as ::kestrow::ule::ULE>::ANY_BYTES_VALID"};
    static const TokenTree and_then = TokenTree::punct_token('&');
    static const TokenTree both = TokenTree::punct_token('&', Spacing::Joint);

    utils::FieldOffsets offsets = utils::field_offsets(fields, false);
    Validators out{kestrow::move(offsets.lets), {}, {}, {}, offsets.end};
    for (size_t i = 0; i < fields.size(); ++i) {
        const TokenStream& ty = fields[i].field->ty.tokens;
        const TokenTree& start = offsets.starts[i];
        const TokenTree& end = i + 1 < fields.size() ? offsets.starts[i + 1] : offsets.end;
        check.expand_into(out.checks, {{"start", start}, {"end", end}, {"T", ty}});
        if (i != 0) {
            out.all_valid.push_back(and_then);
            out.any_bytes_valid.push_back(both);
            out.any_bytes_valid.push_back(and_then);
        }
        valid.expand_into(out.all_valid, {{"start", start}, {"end", end}, {"T", ty}});
        any_bytes.expand_into(out.any_bytes_valid, {{"T", ty}});
    }
    return out;
}

}  // namespace kestrow::ule
