// The checks both derives make before generating anything: a byte-exact
// layout, no generic parameters, a struct, at least one field.
#pragma once

#include "base/optional.h"
#include "base/str.h"
#include "syntax/error.h"
#include "syntax/item.h"

namespace kestrow::ule {

// `macro` names the derive in the messages: "derive(ULE)" or "derive(VarULE)".
// The first failing check wins.
Optional<Error> check_layout(const Item& item, Str macro);

}  // namespace kestrow::ule
