// The user's tokens that the generators copy into other items: field types,
// generics and the where clause, the helper attributes' arguments. Every copy
// must mean what the original means, or unsafe code written against one
// meaning would meet values of another.
#pragma once

#include "base/optional.h"
#include "base/result.h"
#include "syntax/error.h"
#include "syntax/item.h"

namespace kestrow::utils {

// The first `Self` among the copied tokens, as an error at it: in each item a
// copy lands in, `Self` is that item's type (the companion's, an impl's).
Optional<Error> find_self(const Item& item);

// Replaces each macro call in a field type by a type alias, and returns the
// aliases, to stand before everything else in the output. A macro is
// expanded anew wherever its call is copied, and what it expands to may
// differ there (a `Self` in its body, a procedural macro's state); an alias is
// expanded once, in the module, where `Self` is not a type. The aliases are
// named for the companion, which the user's module already reserves. A call
// in an expression (an array's length) or in a helper attribute's argument
// has no such alias: it is an error.
Result<TokenStream> pin_macro_types(Item& item, const TokenTree& companion);

}  // namespace kestrow::utils
