// What an item's `#[repr(...)]` attributes say, and the repr and `;` of a
// generated struct.
#pragma once

#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/item.h"

namespace kestrow::utils {

struct ReprInfo {
    bool repr_c = false;
    bool repr_transparent = false;
    bool repr_u8 = false;
    bool repr_packed = false;

    static ReprInfo compute(const Vec<Attribute>& attrs);
    bool cpacked_or_transparent() const { return (repr_c && repr_packed) || repr_transparent; }
};

// An attribute's arguments read as `(ident, ident, ...)`.
struct IdentListAttribute {
    Vec<TokenTree> idents;

    // Fails for anything but a parenthesised list of identifiers, a bare
    // path and `name = value` included.
    static Result<IdentListAttribute> parse(const Attribute& attr);
};

// "transparent" for exactly one field, "C, packed" otherwise.
TokenStream repr_for(const Fields& fields);
// ";" for tuple fields, nothing otherwise.
TokenStream semi_for(const Fields& fields);

}  // namespace kestrow::utils
