// The recursive-descent grammar behind parser.h. Each rule starts at the
// cursor, advances past what it parsed, fills its node and returns the error
// that stopped it, if any. Recursion through types and bounds is counted, so
// that no input recurses deeper than kMaxNesting levels.
#pragma once

#include "base/vec.h"
#include "syntax/item.h"
#include "syntax/parser.h"
#include "syntax/token_cursor.h"

namespace kestrow::parsing {

enum class PathStyle {
    Type,       // segments may carry `<...>`, `::<...>` or `(...) -> R`
    Module,     // plain identifiers, as in `pub(in a::b)`
    Attribute,  // plain identifiers, keywords included (`#[unsafe(...)]`)
};

// Where a visibility stands: in a tuple field, `pub (A, B)` is `pub` and a type.
enum class VisContext { Item, NamedField, TupleField };

class Grammar {
public:
    // Items (parser.cpp).
    Failure item(Cursor& c, Item& out);
    Failure outer_attributes(Cursor& c, Vec<Attribute>& out);
    Failure visibility(Cursor& c, VisContext context, Visibility& out);

    // Types and everything inside them (type_parser.cpp).
    Failure type(Cursor& c, bool allow_plus, Type& out);
    Failure path(Cursor& c, PathStyle style, Path& out);
    // Bounds joined by `+` (one bound without `allow_plus`), a trailing `+`
    // allowed; `allow_empty` for `T:` with nothing after the colon.
    Failure bounds(Cursor& c, bool allow_plus, bool allow_empty);
    // At `<`: the parameter list through its `>`.
    Failure generic_params(Cursor& c, Generics& out);
    // At `where`: the predicates, up to a brace group, `;` or the end.
    Failure where_clause(Cursor& c, TokenStream& out);

private:
    // Items.
    Failure struct_body(Cursor& c, Item& out);
    Failure enum_body(Cursor& c, Item& out);
    Failure union_body(Cursor& c, Item& out);
    Failure named_fields(const TokenTree& group, Fields& out);
    Failure tuple_fields(const TokenTree& group, Fields& out);
    Failure field(Cursor& c, bool named, Field& out);
    Failure variants(const TokenTree& group, Vec<Variant>& out);
    Failure variant(Cursor& c, Variant& out);
    Failure attribute(const TokenTree& brackets, Attribute& out);
    Failure restriction(const TokenTree& parens, bool& is_restriction);

    // Types.
    Failure type_kind(Cursor& c, bool allow_plus, Type& out);
    Failure path_type(Cursor& c, bool allow_plus, Type& out);
    Failure qualified_path(Cursor& c, Type& out);
    Failure reference(Cursor& c, Type& out);
    Failure pointer(Cursor& c, Type& out);
    Failure bracketed(Cursor& c, Type& out);
    Failure parenthesized(Cursor& c, Type& out);
    Failure invisible_group(Cursor& c, Type& out);
    Failure bare_fn(Cursor& c, Type& out);
    Failure fn_args(Cursor& c);
    Failure for_type(Cursor& c, bool allow_plus, Type& out);
    Failure segment(Cursor& c, PathStyle style, PathSegment& out);
    Failure angle_args(Cursor& c, Vec<GenericArgument>& out);
    Failure generic_arg(Cursor& c, GenericArgument& out);
    Failure paren_args(Cursor& c);
    Failure bound(Cursor& c);
    Failure for_binder(Cursor& c);
    Failure precise_capture(Cursor& c);
    Failure generic_param(Cursor& c, GenericParam& out);
    Failure const_default(Cursor& c);
    Failure where_predicate(Cursor& c);
    Failure elem(Cursor& c, bool allow_plus, Box<Type>& out);

    int depth_ = 0;
    friend class Level;
};

// One level of counted recursion; deeper than kMaxNesting is an error.
class Level {
public:
    explicit Level(Grammar& g) : depth_(++g.depth_), g_(g) {}
    ~Level() { --g_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    Failure check(const Cursor& c) const {
        if (depth_ > kMaxNesting) return Error("nesting too deep", c.here());
        return {};
    }

private:
    int depth_;
    Grammar& g_;
};

// Elements separated by commas up to the end of `c`, a trailing comma
// allowed: `element()` parses one at `c` and returns its failure, if any.
template <class Element>
Failure comma_list(Cursor& c, Element element) {
    while (!c.at_end()) {
        if (auto f = element()) return f;
        if (c.at_end()) break;
        if (!c.is_punct(',')) return c.expected("`,`");
        c.skip(1);
    }
    return {};
}

// True when the cursor starts a const generic argument: a literal, a negated
// literal, a block or `true`/`false`.
bool is_const_start(const Cursor& c);
void skip_const(Cursor& c);

}  // namespace kestrow::parsing
