// The encoder writes the companion's layout: the fixed-size fields back to
// back as their ULE types, then the tail. Length and offsets are both taken
// over the same ULE types, and each method reads every variable-size field
// once, so what it measures is what it writes. Between the two methods a field
// may change (its type may be the user's, with a `Deref` of their own): the
// tail write then panics on the buffer's length rather than leave it unfilled.
#include "make_varule/encode_impl.h"

#include "syntax/template.h"
#include "ule/derive.h"

namespace kestrow::make_varule {

namespace {

// The fixed-size fields' ULE types, as the runtime's list of fields, and
// their values as a value of that list.
TokenStream sized_types(const Vec<utils::FieldInfo>& sized_fields) {
    static const Template ule_ty{"<$ty as ::kestrow::ule::AsULE>::ULE"};
    Vec<TokenStream> types;
    for (const auto& f : sized_fields) types.push_back(ule_ty.expand({{"ty", f.field->ty.tokens}}));
    return ule::type_list(types);
}

TokenStream sized_values(const Vec<utils::FieldInfo>& sized_fields) {
    static const Template value{"::kestrow::ule::AsULE::to_unaligned(self.$acc)"};
    Vec<TokenStream> values;
    for (const auto& f : sized_fields) values.push_back(value.expand({{"acc", f.accessor}}));
    return ule::value_list(values);
}

}  // namespace

TokenStream make_encode_impl(const Companion& c) {
    const Vec<utils::FieldInfo>& sized_fields = c.sized;
    const UnsizedFields& unsized_fields = c.unsized;
    const TokenTree& name = c.input.ident;
    const TokenTree& ule_name = c.ule_name;
    const Optional<TokenStream>& lt_bound = c.lt_bound;
    TokenStream types = sized_types(sized_fields);
    TokenStream values = sized_values(sized_fields);
    auto reads = unsized_fields.encode_reads();
    auto tail_len = unsized_fields.encode_len();
    static const TokenStream out{TokenTree::ident("out")};
    auto tail_write = unsized_fields.encode_write(out);
    static const TokenStream none;
    const TokenStream& lt = lt_bound ? *lt_bound : none;

    // Both impls supply the length and the write; encoding as slices is
    // never asked of them.
    static const Template encode_impls{R"(
        unsafe impl $lt ::kestrow::ule::EncodeAsVarULE < $ule_name > for $name $lt $bounds {
            fn encode_var_ule_as_slices < R > ( & self , _cb : impl ::core::ops::FnOnce ( & [ & [ ::core::primitive::u8 ] ] ) -> R ) -> R {
                ::kestrow::__kestrow_internal_reexport::slices_unused ( )
            }
            fn encode_var_ule_len ( & self ) -> ::core::primitive::usize {
                $reads
                < $types as ::kestrow::__kestrow_internal_reexport::Fields > :: SIZE + $tail_len
            }
            fn encode_var_ule_write ( & self , dst : & mut [ ::core::primitive::u8 ] ) {
                $reads
                let out = ::kestrow::__kestrow_internal_reexport::write_prefix :: < $types > ( dst , $values ) ;
                $tail_write
            }
        }
        unsafe impl $lt ::kestrow::ule::EncodeAsVarULE < $ule_name > for & '_ $name $lt $bounds {
            fn encode_var_ule_as_slices < R > ( & self , _cb : impl ::core::ops::FnOnce ( & [ & [ ::core::primitive::u8 ] ] ) -> R ) -> R {
                ::kestrow::__kestrow_internal_reexport::slices_unused ( )
            }
            fn encode_var_ule_len ( & self ) -> ::core::primitive::usize {
                < $name $lt as ::kestrow::ule::EncodeAsVarULE < $ule_name > > :: encode_var_ule_len ( * self )
            }
            fn encode_var_ule_write ( & self , dst : & mut [ ::core::primitive::u8 ] ) {
                < $name $lt as ::kestrow::ule::EncodeAsVarULE < $ule_name > > :: encode_var_ule_write ( * self , dst )
            }
        }
    )"};
    return encode_impls.expand({{"lt", lt},
                                {"ule_name", ule_name},
                                {"bounds", c.bounds},
                                {"name", name},
                                {"reads", reads},
                                {"types", types},
                                {"values", kestrow::move(values)},
                                {"tail_len", kestrow::move(tail_len)},
                                {"tail_write", kestrow::move(tail_write)}});
}

}  // namespace kestrow::make_varule
