// A module body (a whole file, or the brace group of an inline `mod`) cut
// into its items, by token positions. Only the shape of each item is read:
// where it starts and ends, its outer attributes and what kind of item it is.
#pragma once

#include <cstddef>
#include <vector>

#include "cli/std_bridge.h"
#include "syntax/token.h"

namespace kestrow::cli {

struct ItemRange {
    enum class Kind { Struct, Enum, Union, Mod, InnerAttribute, Other };

    Kind kind = Kind::Other;
    std::size_t begin = 0;           // the first token: the item's first outer attribute, if any
    std::size_t end = 0;             // one past the last token
    std::vector<std::size_t> attrs;  // the `#` of each outer attribute, in order

    bool is_adt() const {
        return kind == Kind::Struct || kind == Kind::Enum || kind == Kind::Union;
    }
};

// Never fails: text that is not a well-formed item still becomes some range,
// and the ranges cover `body` in order without gaps.
std::vector<ItemRange> split_items(const TokenStream& body);

}  // namespace kestrow::cli
