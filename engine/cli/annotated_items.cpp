/*
 * Splits a token stream into items, goes down into inline modules and keeps the items that
 * is_annotated accepts, depth first and so in source order.
 */
#include "cli/annotated_items.h"

#include "cli/macro_attributes.h"

namespace kestrow::cli {

namespace {

void collect(const TokenStream& body, std::vector<AnnotatedItem>& found) {
    for (ItemRange& item : split_items(body)) {
        if (const TokenTree* inner = module_body(body, item)) {
            collect(inner->stream, found);
        } else if (is_annotated(body, item)) {
            // Stores the address of the body, not a copy, so the lexed file must outlive the
            // results.
            found.push_back({&body, std::move(item)});
        }
    }
}

}  // namespace

bool is_annotated(const TokenStream& stream, const ItemRange& item) {
    for (const MacroAttribute& attr : find_macro_attributes(stream, item)) {
        if (attr.role == MacroAttribute::Role::Attribute) return true;
        if (item.is_adt()) return true;
    }
    return false;
}

const TokenTree* module_body(const TokenStream& stream, const ItemRange& item) {
    // `mod name;` ends in a semicolon, not a brace group, and gives nullptr. Testing for an end of
    // 0 keeps `end - 1` from wrapping.
    if (item.kind != ItemRange::Kind::Mod || item.end == 0) return nullptr;
    const TokenTree& last = stream[item.end - 1];
    return last.is_group(Delimiter::Brace) ? &last : nullptr;
}

std::vector<AnnotatedItem> find_annotated_items(const TokenStream& file) {
    std::vector<AnnotatedItem> found;
    collect(file, found);
    return found;
}

}  // namespace kestrow::cli
