/*
 * Generates the conversion from a borrowed companion back to the user's struct. Fixed-size fields
 * are converted from their unaligned form by value, and variable-size ones borrow through
 * initialisers that UnsizedFields supplies; both go into one `Self` expression. The optional
 * `From` impl only forwards to `KestFrom`, so the two conversions cannot differ.
 */
#include "make_varule/kest_from_impl.h"

#include "syntax/error.h"
#include "syntax/template.h"

namespace kestrow::make_varule {

TokenStream make_kest_from_impls(const Companion& c) {
    const Vec<utils::FieldInfo>& sized_fields = c.sized;
    const UnsizedFields& unsized_fields = c.unsized;
    const Fields& input_fields = c.input.fields;
    const TokenTree& name = c.input.ident;
    const TokenTree& ule_name = c.ule_name;
    const Optional<TokenStream>& lt = c.lt;
    // An owning field (String, Vec, Box) cannot be lent out of the companion.
    if (!unsized_fields.has_kest_from()) return {};
    // Tested after the borrowing check, so a struct with a `String` field and no lifetime gets no
    // impl rather than this error. The error is returned as tokens, which the caller appends to
    // its other output. Past this point `*lt` is valid.
    if (!lt) {
        return Error("Can only generate KestFrom impls for types with lifetimes", c.item_span)
            .to_compile_error();
    }

    static const Template sized_init{
        "$setter < $ty as ::kestrow::ule::AsULE > :: from_unaligned ( other . $acc )"};
    Vec<TokenStream> inits;
    for (const auto& f : sized_fields) {
        auto setter = f.setter();
        inits.push_back(sized_init.expand(
            {{"setter", setter}, {"ty", f.field->ty.tokens}, {"acc", f.accessor}}));
    }
    // Initialisers are in companion order, fixed-size before variable-size. Named fields may be
    // initialised in any order, and split_fields has already required a tuple struct's
    // variable-size fields to come last, so positions still match.
    unsized_fields.push_kest_from_setters(*lt, inits);
    auto field_inits = utils::wrap_field_inits(kestrow::move(inits), input_fields);

    static const Template kest_from{R"(
        impl < $lt > :: kestrow :: __kestrow_internal_reexport :: KestFrom < $lt , $ule_name > for $name < $lt > $bounds {
            fn kest_from ( other : & $lt $ule_name ) -> Self {
                Self $inits
            }
        }
    )"};
    static const Template from{R"(
        impl < $lt > ::core::convert::From < & $lt $ule_name > for $name < $lt > $bounds {
            fn from ( other : & $lt $ule_name ) -> Self {
                < Self as :: kestrow :: __kestrow_internal_reexport :: KestFrom < $lt , $ule_name >> :: kest_from ( other )
            }
        }
    )"};
    auto out = kest_from.expand({{"lt", *lt},
                                 {"ule_name", ule_name},
                                 {"bounds", c.bounds},
                                 {"name", name},
                                 {"inits", kestrow::move(field_inits)}});
    // Leaving out `From` keeps the `KestFrom` impl, which is emitted either way.
    if (!c.attrs.skip_from)
        from.expand_into(
            out, {{"lt", *lt}, {"ule_name", ule_name}, {"bounds", c.bounds}, {"name", name}});
    return out;
}

}  // namespace kestrow::make_varule
