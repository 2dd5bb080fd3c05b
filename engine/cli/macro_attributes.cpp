/*
 * Reads an item's attributes from its tokens and reports those that invoke one of the tool's
 * macros. read_path measures the path at the start of an attribute or derive entry, and the last
 * segment decides the macro. read_attribute tries the attribute macros first, then a derive list,
 * which read_entries cuts at its commas. The public functions work on the positions in item.attrs,
 * so each of these must point at a `#` with its bracket group next.
 */
#include "cli/macro_attributes.h"

namespace kestrow::cli {

namespace {

// An attribute's path: `::`? ident (`::` ident)*: how many segments it
// has, its first and last, and the position of the first token after it.
// Every attribute of every item is read, so nothing is stored per segment.
struct AttrPath {
    std::size_t count = 0;
    // Both pointers lead into the stream given to read_path, so that stream must outlive the
    // AttrPath and stay unmodified.
    const TokenTree* first = nullptr;
    const TokenTree* last = nullptr;
    std::size_t after = 0;

    bool empty() const { return count == 0; }
};

// `::` arrives as two `:` tokens; Joint spacing on the first tells it from `: :`.
bool path_separator_at(const TokenStream& ts, std::size_t i) {
    return i + 1 < ts.size() && ts[i].is_punct(':') && ts[i].spacing == Spacing::Joint &&
           ts[i + 1].is_punct(':');
}

AttrPath read_path(const TokenStream& ts, std::size_t i = 0) {
    AttrPath path;
    if (path_separator_at(ts, i)) i += 2;
    while (i < ts.size() && ts[i].is_ident()) {
        if (path.count++ == 0) path.first = &ts[i];
        path.last = &ts[i];
        ++i;
        // A `::` with no identifier behind it is left unread, so `after` points at its first
        // colon. For `a::b(X)` the loop ends with count 2 and `after` 4, the index of the group.
        if (!path_separator_at(ts, i) || i + 2 >= ts.size() || !ts[i + 2].is_ident()) break;
        i += 2;
    }
    path.after = i;
    return path;
}

std::optional<MacroKind> attribute_macro(const TokenTree& name) {
    if (name.is_ident("make_ule")) return MacroKind::MakeULE;
    if (name.is_ident("make_varule")) return MacroKind::MakeVarULE;
    return std::nullopt;
}

std::optional<MacroKind> derive_macro(const TokenTree& name) {
    if (name.is_ident("ULE")) return MacroKind::DeriveULE;
    if (name.is_ident("VarULE")) return MacroKind::DeriveVarULE;
    return std::nullopt;
}

// `derive`, `::core::prelude::v1::derive`, ... but not the helper attribute
// `kestrow::derive(...)`, which the attribute macros read.
bool is_derive(const AttrPath& path) {
    if (path.empty() || !path.last->is_ident("derive")) return false;
    return !(path.count == 2 && path.first->is_ident("kestrow"));
}

std::vector<DeriveEntry> read_entries(const TokenStream& list) {
    std::vector<DeriveEntry> entries;
    std::size_t begin = 0;
    // Running i up to list.size() closes a last entry that has no comma. `ULE, Foo,` gives [0, 1)
    // and [2, 3); the empty range after the trailing comma is dropped.
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && !list[i].is_punct(',')) continue;
        if (i > begin) {
            DeriveEntry entry{begin, i, std::nullopt};
            AttrPath path = read_path(list, begin);
            // The path must fill the whole entry to count as ours; other entries are still
            // recorded, with `ours` unset.
            if (path.after == i && !path.empty()) entry.ours = derive_macro(*path.last);
            entries.push_back(entry);
        }
        begin = i + 1;
    }
    return entries;
}

std::optional<MacroAttribute> read_attribute(const TokenStream& stream, std::size_t index) {
    const TokenStream& inside = MacroAttribute::inside(stream, index);
    AttrPath path = read_path(inside);
    if (path.empty()) return std::nullopt;
    MacroAttribute attr;
    attr.index = index;
    if (auto kind = attribute_macro(*path.last)) {
        attr.role = MacroAttribute::Role::Attribute;
        attr.kind = *kind;
        // Any delimiter passes its contents; `#[make_ule]` passes nothing.
        if (path.after < inside.size() && inside[path.after].is_group())
            attr.argument = inside[path.after].stream;
        return attr;
    }
    // The parenthesis group has to be the last token inside the bracket.
    if (is_derive(path) && path.after + 1 == inside.size() &&
        inside[path.after].is_group(Delimiter::Parenthesis)) {
        attr.role = MacroAttribute::Role::Derive;
        attr.list = path.after;
        attr.entries = read_entries(inside[path.after].stream);
        // A list without one of ours falls through to nullopt.
        if (attr.has_ours()) return attr;
    }
    return std::nullopt;
}

}  // namespace

bool MacroAttribute::has_ours() const {
    if (role == Role::Attribute) return true;
    for (const DeriveEntry& entry : entries) {
        if (entry.ours) return true;
    }
    return false;
}

std::vector<MacroAttribute> find_macro_attributes(const TokenStream& stream,
                                                  const ItemRange& item) {
    std::vector<MacroAttribute> found;
    for (std::size_t index : item.attrs) {
        if (auto attr = read_attribute(stream, index)) found.push_back(std::move(*attr));
    }
    return found;
}

bool is_derive_attribute(const TokenStream& stream, std::size_t index) {
    return is_derive(read_path(MacroAttribute::inside(stream, index)));
}

bool invokes_our_macros(const TokenStream& stream, const ItemRange& item) {
    for (std::size_t index : item.attrs) {
        if (read_attribute(stream, index)) return true;
    }
    return false;
}

}  // namespace kestrow::cli
