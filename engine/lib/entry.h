// The four macro entries: parse the call's tokens, run the generator, return
// its tokens (or the compile error of a parse failure).
#pragma once

#include <stdint.h>

#include "syntax/token.h"

namespace kestrow {

enum class MacroKind : uint32_t { DeriveULE = 0, DeriveVarULE = 1, MakeULE = 2, MakeVarULE = 3 };

// In a namespace of their own: `kestrow::make_ule` and `kestrow::make_varule`
// are the generators' namespaces.
namespace entry {
TokenStream ule_derive(const TokenStream& item);
TokenStream varule_derive(const TokenStream& item);
TokenStream make_ule(const TokenStream& argument, const TokenStream& item);
TokenStream make_varule(const TokenStream& argument, const TokenStream& item);
}  // namespace entry

// Dispatches on `kind`; `argument` is ignored by the derives.
TokenStream expand(MacroKind kind, const TokenStream& argument, const TokenStream& item);

}  // namespace kestrow
