// Which of our four macros an item's outer attributes invoke. A macro is
// recognised by the last segment of its path, so `#[derive(ULE)]`,
// `#[derive(kestrow_derive::ULE)]` and `#[kestrow_derive::make_ule(X)]` are all
// found whatever the file imports.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "cli/item_split.h"
#include "cli/std_bridge.h"
#include "lib/entry.h"
#include "syntax/token.h"

namespace kestrow::cli {

// One entry of a `derive(...)` list: tokens [begin, end) of the list's stream.
struct DeriveEntry {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::optional<MacroKind> ours;  // DeriveULE or DeriveVarULE when it names one of ours
};

struct MacroAttribute {
    enum class Role { Attribute, Derive };

    Role role = Role::Attribute;
    std::size_t index =
        0;  // the attribute's `#` in the item's stream; the bracket group follows it

    // Role::Attribute: MakeULE or MakeVarULE, and the argument tokens.
    MacroKind kind = MacroKind::MakeULE;
    TokenStream argument;

    // Role::Derive: the parenthesis group of the list, inside the bracket
    // group, and every entry of the list.
    std::size_t list = 0;
    std::vector<DeriveEntry> entries;

    bool has_ours() const;
    // The bracket group's stream.
    static const TokenStream& inside(const TokenStream& stream, std::size_t index) {
        return stream[index + 1].stream;
    }
};

// The attributes of `item` (in `stream`) that invoke one of our macros, in
// order: attribute macros, and `derive` lists naming at least one of ours.
std::vector<MacroAttribute> find_macro_attributes(const TokenStream& stream, const ItemRange& item);

// Whether the attribute at `index` (its `#`) is a `derive(...)` list,
// whatever it names.
bool is_derive_attribute(const TokenStream& stream, std::size_t index);

// Whether any attribute of `item` invokes one of our macros.
bool invokes_our_macros(const TokenStream& stream, const ItemRange& item);

}  // namespace kestrow::cli
