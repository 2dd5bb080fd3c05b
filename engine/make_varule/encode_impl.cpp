// The encoder writes the companion's layout: the fixed-size fields back to
// back as their ULE types, then the tail. Length and offsets are both taken
// over the same ULE types, and each method reads every variable-size field
// once, so what it measures is what it writes. Between the two methods a field
// may change (its type may be the user's, with a `Deref` of their own): the
// tail write then panics on the buffer's length rather than leave it unfilled.
#include "make_varule/encode_impl.h"

#include "syntax/template.h"

namespace kestrow::make_varule {

namespace {

TokenStream write_sized_field(const utils::FieldInfo& field, const TokenTree& prev,
                              const TokenTree& size) {
    static const Template write{R"(
        # [ allow ( clippy :: indexing_slicing ) ]
        let out = & mut dst [ $prev .. $prev + $size ] ;
        let unaligned = :: kestrow :: ule :: AsULE :: to_unaligned ( self . $acc ) ;
        let unaligned_slice = & [ unaligned ] ;
        let src = << $ty as :: kestrow :: ule :: AsULE > :: ULE as :: kestrow :: ule :: ULE > :: slice_as_bytes ( unaligned_slice ) ;
        out . copy_from_slice ( src ) ;
    )"};
    return write.expand(
        {{"prev", prev}, {"size", size}, {"acc", field.accessor}, {"ty", field.field->ty.tokens}});
}

// `size_of(a) + size_of(b) +`: every fixed-size field's ULE size, each
// followed by `+`.
TokenStream sized_len_sum(const Vec<utils::FieldInfo>& sized_fields) {
    static const Template term{
        "::core::mem::size_of :: << $ty as ::kestrow::ule::AsULE > :: ULE > ( ) +"};
    TokenStream sum;
    for (const auto& f : sized_fields) term.expand_into(sum, {{"ty", f.field->ty.tokens}});
    return sum;
}

}  // namespace

TokenStream make_encode_impl(const Companion& c) {
    const Vec<utils::FieldInfo>& sized_fields = c.sized;
    const UnsizedFields& unsized_fields = c.unsized;
    const TokenTree& name = c.input.ident;
    const TokenTree& ule_name = c.ule_name;
    const Optional<TokenStream>& lt_bound = c.lt_bound;
    auto [field_code, rest] =
        utils::generate_per_field_offsets(sized_fields, true, write_sized_field);
    auto sum = sized_len_sum(sized_fields);
    auto reads = unsized_fields.encode_reads();
    auto tail_len = unsized_fields.encode_len();
    static const TokenStream out{TokenTree::ident("out")};
    auto tail_write = unsized_fields.encode_write(out);
    auto msg = string_literal("other two methods implemented");
    static const TokenStream none;
    const TokenStream& lt = lt_bound ? *lt_bound : none;

    // Both impls supply the length and the write; encoding as slices is
    // never asked of them.
    static const Template encode_impls{R"(
        unsafe impl $lt ::kestrow::ule::EncodeAsVarULE < $ule_name > for $name $lt $bounds {
            fn encode_var_ule_as_slices < R > ( & self , _cb : impl ::core::ops::FnOnce ( & [ & [ ::core::primitive::u8 ] ] ) -> R ) -> R {
                ::core::unreachable ! ( $msg )
            }
            fn encode_var_ule_len ( & self ) -> ::core::primitive::usize {
                $reads
                $sum $tail_len
            }
            fn encode_var_ule_write ( & self , dst : & mut [ ::core::primitive::u8 ] ) {
                $reads
                $field_code
                # [ allow ( clippy :: indexing_slicing ) ]
                let out = & mut dst [ $rest .. ] ;
                $tail_write
            }
        }
        unsafe impl $lt ::kestrow::ule::EncodeAsVarULE < $ule_name > for & '_ $name $lt $bounds {
            fn encode_var_ule_as_slices < R > ( & self , _cb : impl ::core::ops::FnOnce ( & [ & [ ::core::primitive::u8 ] ] ) -> R ) -> R {
                ::core::unreachable ! ( $msg )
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
                                {"msg", msg},
                                {"reads", reads},
                                {"sum", kestrow::move(sum)},
                                {"tail_len", kestrow::move(tail_len)},
                                {"field_code", kestrow::move(field_code)},
                                {"rest", rest},
                                {"tail_write", kestrow::move(tail_write)}});
}

}  // namespace kestrow::make_varule
