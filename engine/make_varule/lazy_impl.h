// The lazily validated view of a companion with `#[kestrow::derive(Lazy)]`:
// a type (hidden in an anonymous constant, named as `kestrow::ule::Lazy<'a,
// Companion>`) with one getter per field over the runtime's generic
// `LazyFields`, and the `OpenLazy` impl that opens it. Everything the getters
// check is in the runtime.
#pragma once

#include "make_varule/companion.h"

namespace kestrow::make_varule {

TokenStream make_lazy_impl(const Companion& c);

}  // namespace kestrow::make_varule
