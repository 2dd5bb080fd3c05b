#include "cli/item_split.h"

#include <string_view>

namespace kestrow::cli {

namespace {

using Kind = ItemRange::Kind;

bool is_outer_attribute(const TokenStream& ts, std::size_t i) {
    return i + 1 < ts.size() && ts[i].is_punct('#') && ts[i + 1].is_group(Delimiter::Bracket);
}

bool is_inner_attribute(const TokenStream& ts, std::size_t i) {
    return i + 2 < ts.size() && ts[i].is_punct('#') && ts[i + 1].is_punct('!') &&
           ts[i + 2].is_group(Delimiter::Bracket);
}

bool ident_at(const TokenStream& ts, std::size_t i, std::string_view word) {
    return i < ts.size() && ts[i].is_ident(word);
}

// `pub`, `pub(crate)`, `pub(in path)`.
std::size_t skip_visibility(const TokenStream& ts, std::size_t i) {
    if (!ident_at(ts, i, "pub")) return i;
    ++i;
    if (i < ts.size() && ts[i].is_group(Delimiter::Parenthesis)) ++i;
    return i;
}

// How an item's last token is found.
enum class Ends {
    AtSemicolon,  // `use`, `const`, `static`, `type`, `extern crate`: braces belong to the value
    AtBraceOrSemicolon  // everything else: the first brace group outside `<...>`, or a `;`
};

struct Shape {
    Kind kind;
    Ends ends;
};

Shape shape_at(const TokenStream& ts, std::size_t i) {
    if (i >= ts.size()) return {Kind::Other, Ends::AtBraceOrSemicolon};
    const TokenTree& t = ts[i];
    if (t.is_ident("struct")) return {Kind::Struct, Ends::AtBraceOrSemicolon};
    if (t.is_ident("enum")) return {Kind::Enum, Ends::AtBraceOrSemicolon};
    // `union` is a keyword only where an item name follows it.
    if (t.is_ident("union") && i + 1 < ts.size() && ts[i + 1].is_ident()) {
        return {Kind::Union, Ends::AtBraceOrSemicolon};
    }
    if (t.is_ident("mod")) return {Kind::Mod, Ends::AtBraceOrSemicolon};
    if (t.is_ident("unsafe") && ident_at(ts, i + 1, "mod"))
        return {Kind::Mod, Ends::AtBraceOrSemicolon};
    if (t.is_ident("use") || t.is_ident("static") || t.is_ident("type") || t.is_ident("let")) {
        return {Kind::Other, Ends::AtSemicolon};
    }
    if (t.is_ident("const")) {
        // `const fn`, `const unsafe fn`, ... are functions.
        bool function =
            i + 1 < ts.size() && (ts[i + 1].is_ident("fn") || ts[i + 1].is_ident("unsafe") ||
                                  ts[i + 1].is_ident("async") || ts[i + 1].is_ident("extern"));
        return {Kind::Other, function ? Ends::AtBraceOrSemicolon : Ends::AtSemicolon};
    }
    if (t.is_ident("extern") && ident_at(ts, i + 1, "crate"))
        return {Kind::Other, Ends::AtSemicolon};
    return {Kind::Other, Ends::AtBraceOrSemicolon};
}

// A `>` that is the second half of `->` or `=>` closes nothing.
bool closes_angle(const TokenStream& ts, std::size_t i) {
    if (!ts[i].is_punct('>')) return false;
    if (i == 0) return true;
    const TokenTree& prev = ts[i - 1];
    return !(prev.is_punct() && prev.spacing == Spacing::Joint &&
             (prev.punct == '-' || prev.punct == '='));
}

// One past the item's last token, scanning from `i`.
std::size_t find_end(const TokenStream& ts, std::size_t i, Ends ends) {
    int angles = 0;  // `<` not yet closed: a brace group inside them is a const argument
    for (; i < ts.size(); ++i) {
        const TokenTree& t = ts[i];
        if (t.is_punct(';')) return i + 1;
        if (ends == Ends::AtSemicolon) continue;
        if (t.is_punct('<')) {
            ++angles;
        } else if (closes_angle(ts, i)) {
            if (angles > 0) --angles;
        } else if (t.is_group(Delimiter::Brace) && angles == 0) {
            return i + 1;
        }
    }
    return ts.size();
}

}  // namespace

std::vector<ItemRange> split_items(const TokenStream& body) {
    std::vector<ItemRange> items;
    std::size_t i = 0;
    while (i < body.size()) {
        ItemRange item;
        item.begin = i;
        if (is_inner_attribute(body, i)) {
            item.kind = Kind::InnerAttribute;
            item.end = i + 3;
        } else {
            while (is_outer_attribute(body, i)) {
                item.attrs.push_back(i);
                i += 2;
            }
            std::size_t keyword = skip_visibility(body, i);
            Shape shape = shape_at(body, keyword);
            item.kind = shape.kind;
            item.end = find_end(body, keyword, shape.ends);
            // Attributes with nothing after them, or a lone visibility, still
            // make progress.
            if (item.end <= item.begin) item.end = item.begin + 1;
        }
        i = item.end;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace kestrow::cli
