// EncodeAsVarULE<Companion> for the user's struct and for references to it.
#pragma once

#include "make_varule/companion.h"

namespace kestrow::make_varule {

TokenStream make_encode_impl(const Companion& c);

}  // namespace kestrow::make_varule
