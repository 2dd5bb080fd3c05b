// #[make_ule] on a struct: a packed companion of the fields' ULE types.
#pragma once

#include "syntax/error.h"
#include "syntax/item.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_ule {

// The struct's AsULE impl, the companion struct, its ULE impl, and ordering
// and hashing as asked, or the error of the first failing check: an empty
// struct, or a field whose data is kept elsewhere (`String`, `Vec<T>`,
// `Box<T>`, `Cow<T>`, a reference).
Result<TokenStream> make_ule_struct_impl(const TokenTree& name, const TokenTree& ule_name,
                                         const Item& item, const Fields& fields,
                                         const utils::KestRowAttrs& attrs);

}  // namespace kestrow::make_ule
