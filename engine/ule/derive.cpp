// Placeholder until the generator lands.
#include "ule/derive.h"

#include "syntax/error.h"

namespace kestrow::ule {

TokenStream derive_impl(const Item& item) {
    return Error("derive(ULE) is not available yet", item.span()).to_compile_error();
}

}  // namespace kestrow::ule
