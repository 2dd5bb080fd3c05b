#include "ule/derive.h"

#include "syntax/template.h"
#include "ule/layout_check.h"

namespace kestrow::ule {

TokenStream derive_impl(const Item& item, FieldTypes types) {
    if (auto error = check_layout(item, "derive(ULE)")) return error->to_compile_error();

    // The list names the struct's fields in order, and the layout check made
    // it packed: the runtime's check of each field at the sum of the sizes
    // before it is the check of the struct. Written once there, it is the
    // same machine code as a loop written out here, and only its call is
    // type-checked per struct.
    static const Template ule_impl{R"(
        unsafe impl ::kestrow::ule::ULE for $name $where {
            const ANY_BYTES_VALID: ::core::primitive::bool =
                <$fields as ::kestrow::__kestrow_internal_reexport::Fields>::ANY_BYTES_VALID;
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                ::kestrow::__kestrow_internal_reexport::records::<Self, $fields>(bytes)
            }
            fn locate_fault(bytes: &[::core::primitive::u8], at: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
                ::kestrow::__kestrow_internal_reexport::locate_record::<Self, $fields>(bytes, at, &[$names])
            }
        }
    )"};
    // A companion's fields are ULE by construction: it names their list once,
    // in a FixedRecord impl, and the runtime's impl of ULE for every
    // FixedRecord does the rest. A user's list stays in the bodies, where a
    // field type that is not ULE is reported once, at the type; in an item's
    // signature the list would be reported once more, as a whole.
    static const Template companion_impl{R"(
        unsafe impl ::kestrow::__kestrow_internal_reexport::FixedRecord for $name $where {
            type Fields = $fields;
            const NAMES: &'static [&'static ::core::primitive::str] = &[$names];
        }
    )"};
    auto infos = utils::FieldInfo::make_list(item.fields.list);
    TokenStream fields = field_list(infos, types);
    TokenStream names;
    append_field_names(names, infos);
    const Template& impl = types == FieldTypes::KnownULE ? companion_impl : ule_impl;
    return impl.expand({{"name", item.ident},
                        {"where", item.generics.where_clause},
                        {"fields", fields},
                        {"names", names}});
}

}  // namespace kestrow::ule
