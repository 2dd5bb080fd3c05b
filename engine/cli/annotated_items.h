// The items of a file that invoke one of our macros, at any depth of inline
// modules. Items inside functions, macro definitions and the like are not
// looked at: the compiler would not expand a `macro_rules!` body in place,
// and the tool shows what the compiler expands.
#pragma once

#include <vector>

#include "cli/item_split.h"
#include "cli/std_bridge.h"
#include "syntax/token.h"

namespace kestrow::cli {

struct AnnotatedItem {
    const TokenStream* stream = nullptr;  // the module body holding the item
    ItemRange range;
};

// An attribute macro of ours on any item (the macro judges the item), or a
// derive of ours on a struct, enum or union.
bool is_annotated(const TokenStream& stream, const ItemRange& item);

// The brace group of an inline `mod name { ... }`, or nullptr.
const TokenTree* module_body(const TokenStream& stream, const ItemRange& item);

// In source order. The pointers point into `file`.
std::vector<AnnotatedItem> find_annotated_items(const TokenStream& file);

}  // namespace kestrow::cli
