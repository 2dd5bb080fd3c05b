// Placeholder until the generator lands.
#include "make_varule/make_varule.h"

#include "syntax/error.h"

namespace kestrow::make_varule {

TokenStream make_varule_impl(TokenTree, Item item) {
    return Error("#[make_varule] is not available yet", item.span()).to_compile_error();
}

}  // namespace kestrow::make_varule
