// Printing the item model back into tokens, from its parts.
#include "syntax/item.h"

#include "base/sort.h"

namespace kestrow {

namespace {

void append_attrs(TokenStream& out, const Vec<Attribute>& attrs) {
    for (const Attribute& attr : attrs) append(out, attr.tokens);
}

// A group with `stream` inside, carrying the spans of `like`, the group it
// was parsed from.
TokenTree regroup(Delimiter delimiter, TokenStream stream, const TokenTree& like) {
    // The delimiters have spans of their own besides the group's, so they are copied separately to
    // keep pointing at the source.
    TokenTree group = TokenTree::group(delimiter, kestrow::move(stream), like.span);
    group.open = like.open;
    group.close = like.close;
    return group;
}

template <class T>
TokenStream comma_separated(const Vec<T>& parts) {
    TokenStream out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Commas go between parts only, so a trailing comma in the source is not reproduced.
        if (i > 0) out.push_back(TokenTree::punct_token(','));
        append(out, parts[i].to_tokens());
    }
    return out;
}

}  // namespace

bool Generics::has(GenericParam::Kind kind) const {
    for (const GenericParam& p : params) {
        if (p.kind == kind) return true;
    }
    return false;
}

TokenStream Field::to_tokens() const {
    TokenStream out;
    append_attrs(out, attrs);
    append(out, vis.tokens);
    // A tuple field has no name and so no colon: it prints as attributes, visibility and type.
    if (ident) {
        out.push_back(*ident);
        out.push_back(TokenTree::punct_token(':'));
    }
    append(out, ty.tokens);
    return out;
}

TokenStream Fields::to_tokens() const {
    // A unit struct or variant has no group at all; an empty `{}` or `()` is a different kind and
    // still prints its delimiters.
    if (kind == Kind::Unit) return {};
    Delimiter delimiter = kind == Kind::Named ? Delimiter::Brace : Delimiter::Parenthesis;
    TokenStream out;
    out.push_back(regroup(delimiter, comma_separated(list), group));  // a braced list would copy it
    return out;
}

TokenStream Variant::to_tokens() const {
    TokenStream out;
    append_attrs(out, attrs);
    out.push_back(ident);
    append(out, fields.to_tokens());
    if (discriminant) {
        out.push_back(TokenTree::punct_token('='));
        append(out, *discriminant);
    }
    return out;
}

// Starts at the first attribute, else the visibility, else the keyword, whichever is there first
// in source order.
SpanRange Item::span() const {
    SpanId first = keyword.first_span();
    if (!attrs.empty() && !attrs.front().tokens.empty()) {
        first = attrs.front().tokens.front().first_span();
    } else if (!vis.tokens.empty()) {
        first = vis.tokens.front().first_span();
    }
    // A tuple or unit struct ends at its semicolon when it has one; everything else ends with its
    // body.
    bool ends_in_semi = kind == Kind::Struct && fields.kind != Fields::Kind::Named && semi;
    SpanId last = ends_in_semi ? semi->span : body.last_span();
    return {first, last};
}

TokenStream Item::to_tokens() const {
    TokenStream out;
    append_attrs(out, attrs);
    append(out, vis.tokens);
    out.push_back(keyword);
    out.push_back(ident);
    // Only the parameter list goes here. The where clause is appended per shape below, because its
    // place differs.
    append(out, generics.tokens);
    // An item without a stored semicolon gets a fresh one. Only tuple and unit structs print it.
    const TokenTree semicolon = semi ? *semi : TokenTree::punct_token(';');
    switch (kind) {
        case Kind::Struct:
            switch (fields.kind) {
                case Fields::Kind::Named:
                    // Rust wants the where clause before a brace body but after a tuple's
                    // parentheses: `struct A<T> where T: B { .. }` against `struct A<T>(T) where
                    // T: B;`. Swapping the two appends in either case gives output that does not
                    // parse.
                    append(out, generics.where_clause);
                    append(out, fields.to_tokens());
                    break;
                case Fields::Kind::Tuple:
                    append(out, fields.to_tokens());
                    append(out, generics.where_clause);
                    out.push_back(semicolon);
                    break;
                case Fields::Kind::Unit:
                    append(out, generics.where_clause);
                    out.push_back(semicolon);
                    break;
            }
            break;
        case Kind::Enum:
            append(out, generics.where_clause);
            // Variants are not held in a Fields, so the braces take their spans from the item's
            // body instead of a field group.
            out.push_back(regroup(Delimiter::Brace, comma_separated(variants), body));
            break;
        case Kind::Union:
            append(out, generics.where_clause);
            // The braces come from Fields::to_tokens(), so a union's fields must have kind Named.
            append(out, fields.to_tokens());
            break;
    }
    return out;
}

}  // namespace kestrow
