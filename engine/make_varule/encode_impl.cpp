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

// The fixed-size fields' values as a value of the runtime's list of them.
TokenStream sized_values(const Vec<utils::FieldInfo>& sized_fields) {
    static const Template value{"::kestrow::ule::AsULE::to_unaligned(self.$acc)"};
    Vec<TokenStream> values;
    for (const auto& f : sized_fields) values.push_back(value.expand({{"acc", f.accessor}}));
    return ule::value_list(values);
}

// The bodies of encode_var_ule_len and encode_var_ule_write after the reads:
// the runtime's over the companion's layout, or past its lists the tail's
// written out.
struct Bodies {
    TokenStream len;
    TokenStream write;
};

Bodies encode_bodies(const Companion& c) {
    TokenStream values = sized_values(c.sized);
    const UnsizedFields& tail = c.unsized;
    if (tail.in_runtime()) {
        static const Template len{
            "::kestrow::__kestrow_internal_reexport::var_record_len::<$ule_name, _>(&$readings)"};
        static const Template write{
            "::kestrow::__kestrow_internal_reexport::write_var_record::<$ule_name, _>(dst, $values, "
            "&$readings)"};
        auto readings = tail.readings();
        return {
            len.expand({{"ule_name", c.ule_name}, {"readings", readings}}),
            write.expand({{"ule_name", c.ule_name}, {"values", values}, {"readings", readings}})};
    }
    static const Template len{R"(
        <<$ule_name as ::kestrow::__kestrow_internal_reexport::VarRecord>::Fixed
            as ::kestrow::__kestrow_internal_reexport::Fields>::SIZE + $tail_len
    )"};
    static const Template write{R"(
        let out = ::kestrow::__kestrow_internal_reexport::write_prefix::<
            <$ule_name as ::kestrow::__kestrow_internal_reexport::VarRecord>::Fixed>(dst, $values);
        $tail_write
    )"};
    static const TokenStream out{TokenTree::ident("out")};
    auto tail_len = tail.encode_len();
    auto tail_write = tail.encode_write(out);
    return {
        len.expand({{"ule_name", c.ule_name}, {"tail_len", tail_len}}),
        write.expand({{"ule_name", c.ule_name}, {"values", values}, {"tail_write", tail_write}})};
}

}  // namespace

TokenStream make_encode_impl(const Companion& c) {
    const TokenTree& name = c.input.ident;
    const TokenTree& ule_name = c.ule_name;
    const Optional<TokenStream>& lt_bound = c.lt_bound;
    auto reads = c.unsized.encode_reads();
    Bodies bodies = encode_bodies(c);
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
                $len
            }
            fn encode_var_ule_write ( & self , dst : & mut [ ::core::primitive::u8 ] ) {
                $reads
                $write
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
                                {"len", kestrow::move(bodies.len)},
                                {"write", kestrow::move(bodies.write)}});
}

}  // namespace kestrow::make_varule
