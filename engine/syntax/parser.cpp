// The entry points of parser.h and the item grammar: attributes, visibility,
// struct, enum and union bodies, fields and variants.
#include "syntax/parser.h"

#include "base/move.h"
#include "syntax/grammar.h"

namespace kestrow {

using parsing::Cursor;
using parsing::Failure;
using parsing::Grammar;
using parsing::PathStyle;
using parsing::VisContext;

namespace parsing {

namespace {

// An empty Failure means success, which is why callers can write `if (auto f = ...) return f;`.
// The cursor moves only when an identifier is taken, so the error is raised at the token that was
// refused.
Failure ident(Cursor& c, TokenTree& out) {
    if (!c.peek() || !is_plain_ident(*c.peek())) return c.expected_found_keyword("identifier");
    out = c.advance();
    return {};
}

// Whether a `<` in an expression opens angle brackets: a turbofish after
// `::`, or a qualified path where an operand begins. After an operand it is
// a comparison or a shift.
bool opens_angles(const TokenTree* before_prev, const TokenTree* prev) {
    // At the start of an expression there is no left operand, so `<` can only begin a qualified
    // path such as `<T as Trait>::N`.
    if (!prev) return true;
    // A type follows `as`, and a type may itself begin with a qualified path. This test has to
    // come before the next one, which treats identifiers as operands.
    if (prev->is_ident("as")) return true;
    // An identifier, a literal or a group ends an operand, so in `a < b` the `<` compares.
    if (!prev->is_punct()) return false;
    // `?` is punctuation but closes an operand, as in `a? < b`.
    if (prev->is_punct('?')) return false;
    if (prev->is_punct('<') && prev->spacing == Spacing::Joint) return false;  // `<<`
    // Only a double colon makes a turbofish, hence the look at the token two back.
    if (prev->is_punct(':')) return before_prev && before_prev->is_punct(':');
    return true;
}

// Advances over one expression: the tokens up to the next comma that is not
// inside a group, a turbofish or a qualified path.
void skip_expression(Cursor& c) {
    // Counts the open angle brackets. Parentheses, brackets and braces need no count, because a
    // group is a single tree here and its commas are out of sight. In `Foo::<A, B>::N, Next` the
    // first comma is met at depth 1 and passed, the second at depth 0 ends the expression.
    int angles = 0;
    const TokenTree* before_prev = nullptr;
    const TokenTree* prev = nullptr;
    while (const TokenTree* tt = c.peek()) {
        if (tt->is_punct(',') && angles == 0) return;
        // Once inside angle brackets, a further `<` nests whatever comes before it, as in
        // `Vec<Vec<u8>>`.
        if (tt->is_punct('<') && (angles > 0 || opens_angles(before_prev, prev))) {
            ++angles;
        } else if (tt->is_punct('>') && angles > 0 &&
                   !(prev && prev->is_punct('-') && prev->spacing == Spacing::Joint)) {
            // The `>` of a joint `->` does not get here, so a return type such as `fn() -> T`
            // inside angle brackets leaves the depth alone.
            --angles;
        }
        before_prev = prev;
        prev = tt;
        c.skip(1);
    }
}

// The model keeps a body's contents in parsed form, so of the group itself
// it keeps the delimiter and the spans.
TokenTree delimiters_of(const TokenTree& group) {
    // The contents are deliberately left empty; the opening and closing spans are copied
    // separately so that each delimiter keeps its own position.
    TokenTree out = TokenTree::group(group.delimiter, {}, group.span);
    out.open = group.open;
    out.close = group.close;
    return out;
}

bool is_restriction_word(const TokenTree& tt) {
    return tt.is_ident("crate") || tt.is_ident("self") || tt.is_ident("super");
}

}  // namespace

// ---- Attributes ----

Failure Grammar::outer_attributes(Cursor& c, Vec<Attribute>& out) {
    while (c.is_punct('#')) {
        size_t start = c.pos();
        if (c.is_punct('!', 1)) {
            // Steps over `#`, `!` and the brackets if they are there, so that the reported range
            // covers the whole attribute.
            c.skip(c.is_group(Delimiter::Bracket, 2) ? 3 : 2);
            return Error("an inner attribute is not permitted in this context",
                         c.range_from(start));
        }
        if (!c.is_group(Delimiter::Bracket, 1)) {
            // Moves past the `#` so that the error falls on the token standing where the bracket
            // should be.
            c.skip(1);
            return c.expected("`[`");
        }
        Attribute attr;
        // The brackets are parsed while the cursor still stands on `#`. Only afterwards are both
        // tokens skipped, and the slice then holds the complete `#[...]` as written.
        if (auto f = attribute(*c.peek(1), attr)) return f;
        c.skip(2);
        attr.tokens = c.slice(start);
        out.push_back(kestrow::move(attr));
    }
    return {};
}

// Reads the path, then picks the form from what follows it: nothing as in `#[test]`, one delimited
// group as in `#[derive(A)]`, or `=` and a value as in `#[doc = "x"]`.
Failure Grammar::attribute(const TokenTree& brackets, Attribute& out) {
    const TokenTree* body = &brackets;
    // A `meta` fragment of a declarative macro arrives in invisible delimiters.
    if (body->stream.size() == 1 && body->stream[0].is_group(Delimiter::None))
        body = &body->stream[0];
    Cursor in = Cursor::inside(*body);
    if (auto f = path(in, PathStyle::Attribute, out.path)) return f;
    if (in.at_end()) {
        out.args = Attribute::Args::None;
        return {};
    }
    const TokenTree& next = *in.peek();
    // The group must be the last token, so `#[a(b) c]` falls through to the error at the end. An
    // invisible group does not count as an argument list.
    if (next.is_group() && next.delimiter != Delimiter::None && !in.peek(1)) {
        out.args = Attribute::Args::Delimited;
        out.args_delimiter = next.delimiter;
        out.args_tokens = next.stream;
        return {};
    }
    if (in.is_eq()) {
        in.skip(1);
        if (in.at_end()) return in.expected("an expression");
        size_t start = in.pos();
        while (!in.at_end()) in.skip(1);
        // The value is kept as raw tokens without the `=`, and is not parsed as an expression
        // here.
        out.args = Attribute::Args::NameValue;
        out.args_tokens = in.slice(start);
        return {};
    }
    return in.unexpected();
}

// ---- Visibility ----

Failure Grammar::visibility(Cursor& c, VisContext context, Visibility& out) {
    // If no visibility is found, the cursor does not move, `out` keeps its state and the result is
    // still success.
    size_t start = c.pos();
    if (c.is_ident("pub")) {
        c.skip(1);
        if (c.is_group(Delimiter::Parenthesis)) {
            bool is_restriction = false;
            // Only looks at the parentheses; the cursor passes them below once they prove to be a
            // restriction. In the tuple field `pub (A, B)` they stay in place for the type parser
            // to read.
            if (auto f = restriction(*c.peek(), is_restriction)) return f;
            if (is_restriction) {
                c.skip(1);
            } else if (context != VisContext::TupleField) {
                return Error(
                    "incorrect visibility restriction, expected `crate`, `self`, `super` or `in path`",
                    c.here());
            }
        }
        out.tokens = c.slice(start);
        return {};
    }
    // A `vis` fragment of a declarative macro: invisible delimiters around
    // a visibility or around nothing.
    const TokenTree* tt = c.peek();
    if (tt && tt->is_group(Delimiter::None) &&
        (tt->stream.empty() || tt->stream[0].is_ident("pub"))) {
        // The group holds nothing or starts with `pub`, so the inner call reads it directly and
        // does not descend into another invisible group.
        Cursor in = Cursor::inside(c.advance());
        Visibility inner;
        if (auto f = visibility(in, VisContext::Item, inner)) return f;
        if (!in.at_end()) return in.unexpected();
        // The slice keeps the invisible group itself, not the tokens within it.
        out.tokens = c.slice(start);
    }
    return {};
}

// Whether `( ... )` after `pub` restricts it: `(crate)`, `(self)`,
// `(super)` or `(in path)`. In a tuple field anything else is a type.
Failure Grammar::restriction(const TokenTree& parens, bool& is_restriction) {
    const TokenStream& inside = parens.stream;
    // The word must stand alone: `(crate::A)` holds several tokens and therefore counts as a type.
    if (inside.size() == 1 && is_restriction_word(inside[0])) {
        is_restriction = true;
        return {};
    }
    if (inside.empty() || !inside[0].is_ident("in")) {
        is_restriction = false;
        return {};
    }
    is_restriction = true;
    Cursor in = Cursor::inside(parens);
    in.skip(1);
    // Parsed only to check its syntax. The result is dropped, since the caller keeps the
    // restriction as tokens.
    Path path;
    if (auto f = this->path(in, PathStyle::Module, path)) return f;
    if (!in.at_end()) return in.unexpected();
    return {};
}

// ---- Items ----

Failure Grammar::item(Cursor& c, Item& out) {
    if (auto f = outer_attributes(c, out.attrs)) return f;
    if (auto f = visibility(c, VisContext::Item, out.vis)) return f;
    if (c.is_ident("struct")) {
        out.kind = Item::Kind::Struct;
    } else if (c.is_ident("enum")) {
        out.kind = Item::Kind::Enum;
    } else if (c.is_ident("union")) {
        out.kind = Item::Kind::Union;
    } else {
        return c.expected("`struct`, `enum` or `union`");
    }
    out.keyword = c.advance();
    if (auto f = ident(c, out.ident)) return f;
    if (c.is_punct('<')) {
        if (auto f = generic_params(c, out.generics)) return f;
    }
    // Where clauses are left to the body parsers, because their place depends on the form of the
    // item. Each body parser stops after its own last token, and anything beyond that is refused
    // below.
    Failure body;
    switch (out.kind) {
        case Item::Kind::Struct: body = struct_body(c, out); break;
        case Item::Kind::Enum: body = enum_body(c, out); break;
        case Item::Kind::Union: body = union_body(c, out); break;
    }
    if (body) return body;
    if (!c.at_end()) return c.unexpected();
    return {};
}

// `where ... { fields }`, `( fields ) where ... ;` or `where ... ;`.
Failure Grammar::struct_body(Cursor& c, Item& out) {
    // Remembered because a tuple struct puts its clause after the fields, as in `struct A<T>(T)
    // where T: Copy;`. After a leading clause, parentheses are no longer accepted, and the final
    // error message lists only what still is.
    bool has_where = c.is_ident("where");
    if (has_where) {
        if (auto f = where_clause(c, out.generics.where_clause)) return f;
    }
    if (c.is_group(Delimiter::Brace)) {
        // The delimiters are recorded from the peeked group before the cursor advances over it.
        out.body = delimiters_of(*c.peek());
        return named_fields(c.advance(), out.fields);
    }
    if (!has_where && c.is_group(Delimiter::Parenthesis)) {
        out.body = delimiters_of(*c.peek());
        if (auto f = tuple_fields(c.advance(), out.fields)) return f;
        if (c.is_ident("where")) {
            if (auto f = where_clause(c, out.generics.where_clause)) return f;
        }
        if (!c.is_punct(';')) return c.expected("`;`");
        out.semi = c.advance();
        return {};
    }
    if (c.is_punct(';')) {
        out.fields.kind = Fields::Kind::Unit;
        // A unit struct has no group, so the semicolon serves as both its body and its terminator.
        out.body = c.advance();
        out.semi = out.body;
        return {};
    }
    return c.expected(has_where ? "`{` or `;`" : "`{`, `(` or `;`");
}

Failure Grammar::enum_body(Cursor& c, Item& out) {
    if (c.is_ident("where")) {
        if (auto f = where_clause(c, out.generics.where_clause)) return f;
    }
    if (!c.is_group(Delimiter::Brace)) return c.expected("`{`");
    out.body = delimiters_of(*c.peek());
    return variants(c.advance(), out.variants);
}

Failure Grammar::union_body(Cursor& c, Item& out) {
    if (c.is_ident("where")) {
        if (auto f = where_clause(c, out.generics.where_clause)) return f;
    }
    if (!c.is_group(Delimiter::Brace)) return c.expected("`{`");
    out.body = delimiters_of(*c.peek());
    return named_fields(c.advance(), out.fields);
}

// Each element is added to the list first and then filled in place, so a failed parse can leave a
// partial last entry. The returned failure keeps such a result from reaching the callers of
// parse_item. Tuple fields and variants work the same way.
Failure Grammar::named_fields(const TokenTree& group, Fields& out) {
    out.kind = Fields::Kind::Named;
    out.group = delimiters_of(group);
    Cursor in = Cursor::inside(group);
    return comma_list(in, [&] { return field(in, true, out.list.emplace_back()); });
}

Failure Grammar::tuple_fields(const TokenTree& group, Fields& out) {
    out.kind = Fields::Kind::Tuple;
    out.group = delimiters_of(group);
    Cursor in = Cursor::inside(group);
    return comma_list(in, [&] { return field(in, false, out.list.emplace_back()); });
}

Failure Grammar::field(Cursor& c, bool named, Field& out) {
    size_t start = c.pos();
    if (auto f = outer_attributes(c, out.attrs)) return f;
    // The context matters for `pub` before parentheses, which may open a type in a tuple field but
    // not in a named one.
    if (auto f = visibility(c, named ? VisContext::NamedField : VisContext::TupleField, out.vis))
        return f;
    if (named) {
        TokenTree name;
        if (auto f = ident(c, name)) return f;
        out.ident = kestrow::move(name);
        if (!c.is_colon()) return c.expected("`:`");
        c.skip(1);
    }
    if (auto f = type(c, true, out.ty)) return f;
    // The span starts at the first attribute, not at the name.
    out.span = c.range_from(start);
    return {};
}

Failure Grammar::variants(const TokenTree& group, Vec<Variant>& out) {
    Cursor in = Cursor::inside(group);
    return comma_list(in, [&] { return variant(in, out.emplace_back()); });
}

// A variant without a group keeps its default fields. A discriminant may follow any of the three
// shapes, so it is looked for after them.
Failure Grammar::variant(Cursor& c, Variant& out) {
    size_t start = c.pos();
    if (auto f = outer_attributes(c, out.attrs)) return f;
    if (auto f = ident(c, out.ident)) return f;
    if (c.is_group(Delimiter::Brace)) {
        if (auto f = named_fields(c.advance(), out.fields)) return f;
    } else if (c.is_group(Delimiter::Parenthesis)) {
        if (auto f = tuple_fields(c.advance(), out.fields)) return f;
    }
    if (c.is_eq()) {
        c.skip(1);
        size_t expr = c.pos();
        skip_expression(c);
        // An unmoved cursor means the expression was empty, as in `A = ,`. Otherwise it stands on
        // the comma or at the end, and the comma is left for the list parser.
        if (c.pos() == expr) return c.expected("an expression");
        out.discriminant = c.slice(expr);
    }
    out.span = c.range_from(start);
    return {};
}

}  // namespace parsing

// ---- Entry points ----

namespace {

Cursor whole(const TokenStream& tokens) { return Cursor(tokens, SpanRange::of(kCallSite)); }

}  // namespace

Result<Item> parse_item(const TokenStream& tokens) {
    // Has to run before the grammar, which recurses into groups and could otherwise be driven as
    // deep as the input nests.
    if (auto too_deep = check_nesting(tokens)) return *too_deep;
    Cursor c = whole(tokens);
    Item item;
    Grammar grammar;
    if (auto f = grammar.item(c, item)) return *f;
    return item;
}

Result<TokenTree> parse_ident(const TokenStream& tokens) {
    Cursor c = whole(tokens);
    TokenTree id;
    if (auto f = parsing::ident(c, id)) return *f;
    if (!c.at_end()) return c.unexpected();
    return id;
}

Result<Vec<TokenTree>> parse_ident_list(const TokenStream& tokens) {
    Cursor c = whole(tokens);
    Vec<TokenTree> idents;
    // The callback reads from the same cursor that the list parser moves past the commas.
    if (auto f = comma_list(c, [&] { return parsing::ident(c, idents.emplace_back()); })) return *f;
    return idents;
}

Result<TokenTree> parse_literal(const TokenStream& tokens) {
    // An `expr` or `literal` fragment may arrive in invisible delimiters.
    const TokenStream* inside = &tokens;
    SpanRange fallback = SpanRange::of(kCallSite);
    while (inside->size() == 1 && (*inside)[0].is_group(Delimiter::None)) {
        // The fallback follows the peeling, so an empty invisible group is reported at that group
        // rather than at the call site.
        fallback = SpanRange::of((*inside)[0]);
        inside = &(*inside)[0].stream;
    }
    Cursor c(*inside, fallback);
    if (!c.is_literal()) return c.expected("a literal");
    TokenTree literal = c.advance();
    if (!c.at_end()) return c.unexpected();
    return literal;
}

Optional<Error> check_nesting(const TokenStream& tokens) {
    // An explicit stack: the input may nest far deeper than the call stack allows.
    // Plain pointers: this visits every token, in code built unoptimised.
    struct Frame {
        const TokenTree* next;
        const TokenTree* end;
    };
    // One frame for each stream being read, the outermost included, so the stack size is the depth
    // of a group found in the top stream.
    Vec<Frame> stack{Frame{tokens.begin(), tokens.end()}};
    Frame* top = &stack.back();
    while (true) {
        if (top->next == top->end) {
            stack.pop_back();
            if (stack.empty()) break;
            // `top` is fetched again after each push and pop, because a push may move the frames
            // and a pop removes the one it pointed to.
            top = &stack.back();
            continue;
        }
        // Advanced before descending, so that the walk resumes after the group once its contents
        // are done.
        const TokenTree* tt = top->next++;
        if (tt->kind != TokenTree::Kind::Group) continue;
        // The group's own depth is the number of streams it sits in.
        if (static_cast<int>(stack.size()) > kMaxNesting) {
            return Error("nesting too deep", SpanRange::of(tt->open));
        }
        stack.push_back({tt->stream.begin(), tt->stream.end()});
        top = &stack.back();
    }
    return nullopt;
}

}  // namespace kestrow
