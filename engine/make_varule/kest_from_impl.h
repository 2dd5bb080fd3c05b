// KestFrom<'a, Companion> for the user's struct, and From<&'a Companion>.
#pragma once

#include "make_varule/companion.h"

namespace kestrow::make_varule {

// Nothing when some field cannot borrow; a compile error at the item when
// all can but the struct has no lifetime. From is left out under
// `#[kestrow::skip_from]`.
TokenStream make_kest_from_impls(const Companion& c);

}  // namespace kestrow::make_varule
