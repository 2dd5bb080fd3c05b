// Placeholder until the generator lands.
#include "varule/derive.h"

#include "syntax/error.h"

namespace kestrow::varule {

TokenStream derive_impl(const Item& item, std::optional<TokenStream>) {
    return Error("derive(VarULE) is not available yet", item.span()).to_compile_error();
}

}  // namespace kestrow::varule
