/*
 * Keeps the tokens of an item that are copied into generated items from changing their meaning
 * there. One pass searches the generics, the where clause, the field types and the helper
 * arguments for `Self` and turns the first hit into an error, leaving the item as it was. The
 * other rewrites field types in place: a recursive walk swaps macro calls in type position for
 * fresh alias names and gathers the alias definitions in one stream. The caller has to emit that
 * stream, since the rewritten item refers to it. A call inside an expression ends the walk with an
 * error.
 */
#include "utils/copied_tokens.h"

#include "base/format.h"
#include "base/string.h"
#include "syntax/template.h"

namespace kestrow::utils {

namespace {

// Searches depth first in source order, so the hit is the earliest one even when it sits inside
// nested groups. The pointer refers into `ts` and holds only while that stream is unchanged.
const TokenTree* find_ident(const TokenStream& ts, Str word) {
    for (const TokenTree& tt : ts) {
        if (tt.is_ident(word)) return &tt;
        if (tt.is_group()) {
            if (const TokenTree* found = find_ident(tt.stream, word)) return found;
        }
    }
    return nullptr;
}

// `path ! (..)` at any depth: a macro call in a type, or in an array length
// or const argument inside one.
bool has_macro_call(const TokenStream& ts) {
    for (size_t i = 0; i < ts.size(); ++i) {
        const TokenTree& tt = ts[i];
        if (tt.is_group() && has_macro_call(tt.stream)) return true;
        if (tt.is_ident() && i + 2 < ts.size() && ts[i + 1].is_punct('!') && ts[i + 2].is_group()) {
            return true;
        }
    }
    return false;
}

// Exactly two segments, the first being `kestrow`: `#[kestrow::format(..)]` matches, `#[doc = ..]`
// does not.
bool is_kestrow_helper(const Attribute& attr) {
    return attr.path.segments.size() == 2 && attr.path.segments[0].ident.is_ident("kestrow");
}

// The copied tokens, each stream in turn, until `visit` answers true.
template <class Visit>
bool any_copied(const Item& item, Visit visit) {
    // The order of the streams decides which `Self` is reported when several of them contain one.
    if (visit(item.generics.tokens) || visit(item.generics.where_clause)) return true;
    for (const Attribute& attr : item.attrs) {
        if (is_kestrow_helper(attr) && visit(attr.args_tokens)) return true;
    }
    for (const Field& field : item.fields.list) {
        if (visit(field.ty.tokens)) return true;
        for (const Attribute& attr : field.attrs) {
            if (is_kestrow_helper(attr) && visit(attr.args_tokens)) return true;
        }
    }
    return false;
}

}  // namespace

Optional<Error> find_self(const Item& item) {
    const TokenTree* found = nullptr;
    // The walk ends at the first non-null result, so `found` is not overwritten by the null of a
    // later stream.
    any_copied(item, [&](const TokenStream& ts) { return (found = find_ident(ts, "Self")); });
    if (!found) return nullopt;
    String message =
        "`Self` cannot be used here: the macro copies these tokens into other items, where "
        "`Self` names another type; write `";
    message += item.ident.ident_name();
    message += "` instead";
    return Error(kestrow::move(message), SpanRange::of(*found));
}

namespace {

// Replaces the macro calls of a field type by uses of aliases, one per call.
class MacroPinner {
public:
    explicit MacroPinner(const TokenTree& companion) : companion_(companion) {}

    // `in_expression` is inherited by everything nested, while `in_brackets` says only that `ts`
    // is the direct content of `[..]`, where a `;` begins the length. In `[m!(); 3]` the call
    // stands before the `;` and gets an alias; in `[u8; m!()]` it is an error.
    Optional<Error> pin(TokenStream& ts, bool in_expression, bool in_brackets) {
        bool expression = in_expression;
        for (size_t i = 0; i < ts.size(); ++i) {
            TokenTree& tt = ts[i];
            // `[T; N]`: the length is an expression.
            if (in_brackets && tt.is_punct(';')) expression = true;
            // At i == 0 the index i - 1 wraps to the largest size_t; is_call_at tests it against
            // ts.size() before indexing and answers false.
            if (tt.is_group() && !is_call_at(ts, i - 1)) {
                // Braces in a type hold a const argument such as `{ N + 1 }`, so their content
                // counts as an expression.
                const bool inner = expression || tt.is_group(Delimiter::Brace);
                if (auto e = pin(tt.stream, inner, tt.is_group(Delimiter::Bracket))) return e;
                continue;
            }
            if (!is_call_at(ts, i)) continue;
            const size_t first = path_start(ts, i);
            const SpanRange call{ts[first].first_span(), ts[i + 1].last_span()};
            if (expression) {
                return Error(
                    "a macro cannot stand in an expression of a field type: the macro copies the "
                    "type into other items, where the call would be expanded again; write the "
                    "value",
                    call);
            }
            // The call is copied out before the erase destroys it. For `Vec<m!(u8)>` the `!` is at
            // i = 3 and first = 2: tokens 2 to 4 go to the alias, 3 and 4 are erased, and the
            // alias name takes slot 2. With i set back to 2, the loop goes on at the `>`, now at
            // 3.
            TokenStream tokens;
            append(tokens, ts.begin() + first, ts.begin() + i + 2);
            TokenTree name = alias(kestrow::move(tokens), call);
            ts.erase(ts.begin() + first + 1, ts.begin() + i + 2);
            ts[first] = kestrow::move(name);
            i = first;
        }
        return nullopt;
    }

    TokenStream take_aliases() { return kestrow::move(aliases_); }

private:
    // `!` at `i`, after a path and before the call's group.
    static bool is_call_at(const TokenStream& ts, size_t i) {
        return i != 0 && i < ts.size() && i + 1 < ts.size() && ts[i].is_punct('!') &&
               ts[i - 1].is_ident() && ts[i + 1].is_group();
    }

    // The first token of the macro's path that ends before the `!` at `bang`.
    static size_t path_start(const TokenStream& ts, size_t bang) {
        // Each step back covers one `name::`, three tokens because each colon is its own. For
        // `a::b::m!` start goes 6, 3, 0. For `::a::m!` the loop stops at 2, and the test after it
        // takes in the leading `::`.
        size_t start = bang - 1;
        auto colons_before = [&](size_t at) {
            return at >= 2 && ts[at - 1].is_punct(':') && ts[at - 2].is_punct(':');
        };
        while (colons_before(start) && start >= 3 && ts[start - 3].is_ident()) start -= 3;
        if (colons_before(start)) start -= 2;
        return start;
    }

    // The alias's name, at the call's place.
    TokenTree alias(TokenStream call, SpanRange at) {
        // No parameters: the types a companion stores hold no lifetime.
        static const Template item{R"(
            #[doc(hidden)]
            #[allow(non_camel_case_types)]
            type $alias = $call;
        )"};
        // With a companion called `FooULE` the names run `__kestrow_FooULE_type_0`,
        // `__kestrow_FooULE_type_1` and so on.
        String name = "__kestrow_";
        name += companion_.ident_name();
        name += "_type_";
        name += to_string(count_++);
        const TokenTree ident = TokenTree::ident(Text(name.view()), at.first);
        item.expand_into(aliases_, {{"alias", ident}, {"call", call}});
        return ident;
    }

    const TokenTree& companion_;
    TokenStream aliases_;
    uint32_t count_ = 0;
};

}  // namespace

// After an error, earlier fields may already name aliases that were dropped with the pinner, so
// the item is no longer fit for generating output.
Result<TokenStream> pin_macro_types(Item& item, const TokenTree& companion) {
    // A helper's argument (`format(..)`) has no alias to take a call's place.
    for (const Attribute& attr : item.attrs) {
        if (is_kestrow_helper(attr) && has_macro_call(attr.args_tokens)) {
            return Error(
                "a macro cannot stand in the argument of a `kestrow::` attribute: the macro copies "
                "it into several items, where the call would be expanded again; write the type "
                "it stands for",
                SpanRange::of(attr.args_tokens));
        }
    }
    // One pinner serves all the fields: its counter runs on from field to field, which keeps the
    // alias names distinct within the item.
    MacroPinner pinner(companion);
    for (Field& field : item.fields.list) {
        if (!has_macro_call(field.ty.tokens)) continue;
        if (auto error = pinner.pin(field.ty.tokens, false, false)) return kestrow::move(*error);
    }
    return pinner.take_aliases();
}

}  // namespace kestrow::utils
