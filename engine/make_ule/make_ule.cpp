// Placeholder until the generator lands.
#include "make_ule/make_ule.h"

#include "syntax/error.h"

namespace kestrow::make_ule {

TokenStream make_ule_impl(TokenTree, Item item) {
    return Error("#[make_ule] is not available yet", item.span()).to_compile_error();
}

}  // namespace kestrow::make_ule
