// The type grammar: types, paths and their generic arguments, bounds,
// generic parameter lists and where clauses.

#include "syntax/grammar.h"

namespace kestrow::parsing {

namespace {

// Identifiers that are keywords yet begin a path.
bool is_path_keyword(const TokenTree& tt) {
    return tt.is_ident("self") || tt.is_ident("Self") || tt.is_ident("super") ||
           tt.is_ident("crate");
}

// Looks ahead without consuming anything. The null test must come first, since the last line
// dereferences `tt`; `::` is tested separately because it starts a path with punctuation rather
// than an identifier.
bool starts_path(const Cursor& c) {
    const TokenTree* tt = c.peek();
    if (!tt) return false;
    if (c.is_path_sep()) return true;
    return tt->is_ident() && (is_plain_ident(*tt) || is_path_keyword(*tt));
}

// Lookahead that bounds uses twice: to decide whether a list is empty, and to decide whether a `+`
// just consumed was a trailing one. Every form that bound can parse in such a list has to be
// recognised here, or the list would end too early.
bool starts_bound(const Cursor& c) {
    const TokenTree* tt = c.peek();
    if (!tt) return false;
    if (c.is_lifetime() || c.is_punct('?') || c.is_group(Delimiter::Parenthesis) ||
        c.is_group(Delimiter::None)) {
        return true;
    }
    // `use` counts only with `<` right after it, which is the form precise_capture steps over with
    // its two-token skip.
    if (c.is_ident("for") || (c.is_ident("use") && c.is_punct('<', 1))) return true;
    return starts_path(c);
}

}  // namespace

// Recognises only constants that can be told from a type by their first tokens. A constant that is
// a bare name, such as `N`, gives false here, and generic_arg then reads it as a type.
bool is_const_start(const Cursor& c) {
    if (c.is_literal() || c.is_group(Delimiter::Brace)) return true;
    if (c.is_ident("true") || c.is_ident("false")) return true;
    return c.is_punct('-') && c.is_literal(1);
}

// Call only after is_const_start returned true, as nothing is checked here. `-3` is two tokens,
// while `3`, `true` and `{ N + 1 }` are one each, a brace group being a single token whatever it
// holds.
void skip_const(Cursor& c) { c.skip(c.is_punct('-') ? 2 : 1); }

// ---- Types ----

Failure Grammar::type(Cursor& c, bool allow_plus, Type& out) {
    // Entered before any token is read, so that a failed check stops the parse before it descends
    // further. The function bounds does the same.
    Level level(*this);
    if (auto f = level.check(c)) return f;
    size_t start = c.pos();
    if (auto f = type_kind(c, allow_plus, out)) return f;
    // Recorded after type_kind succeeds, because the slice runs from `start` to wherever the
    // cursor now stands. Parts that the grammar checks but does not store, such as tuple elements
    // or an array length, survive only in these tokens.
    out.tokens = c.slice(start);
    // The function qualified_path assembles its path by hand and leaves the tokens empty, unlike
    // path, which fills them itself. For `<Q as Tr>::Item` the path therefore gets the tokens of
    // the whole type, `<Q as Tr>` included.
    if (out.qualified) out.path.tokens = out.tokens;
    return {};
}

// Parses into a fresh box and hands it over only on success, so a failure leaves `out` as it was.
// The box is built around an empty Type because type needs an object to write into.
Failure Grammar::elem(Cursor& c, bool allow_plus, Box<Type>& out) {
    Box<Type> inner{Type{}};
    if (auto f = type(c, allow_plus, *inner)) return f;
    out = kestrow::move(inner);
    return {};
}

// Chooses the production from the first token and sets the kind; the caller, type, adds the
// tokens. On failure `out` may already be partly filled, so its contents mean nothing then.
Failure Grammar::type_kind(Cursor& c, bool allow_plus, Type& out) {
    const TokenTree* tt = c.peek();
    if (!tt) return c.expected("a type");
    switch (tt->kind) {
        case TokenTree::Kind::Group:
            switch (tt->delimiter) {
                case Delimiter::None: return invisible_group(c, out);
                case Delimiter::Parenthesis: return parenthesized(c, out);
                case Delimiter::Bracket: return bracketed(c, out);
                case Delimiter::Brace: return c.expected("a type");
            }
            break;
        case TokenTree::Kind::Punct:
            if (tt->punct == '&') return reference(c, out);
            if (tt->punct == '*') return pointer(c, out);
            if (tt->punct == '<') return qualified_path(c, out);
            if (tt->punct == '!') {
                c.skip(1);
                out.kind = Type::Kind::Never;
                return {};
            }
            // A path may open with `::`, but a single `:` is no type and falls through to the
            // error.
            if (c.is_path_sep()) return path_type(c, allow_plus, out);
            return c.expected("a type");
        case TokenTree::Kind::Ident:
            // Every word looked for here is a keyword; most types start with
            // a name that is not.
            if (!is_keyword(tt->text)) return path_type(c, allow_plus, out);
            if (tt->is_ident("_")) {
                c.skip(1);
                out.kind = Type::Kind::Infer;
                return {};
            }
            if (tt->is_ident("dyn") || tt->is_ident("impl")) {
                // At least one bound must follow the keyword. With `allow_plus` false, as under
                // `&`, `&dyn A + B` takes only `dyn A` and leaves `+ B` to the caller.
                out.kind = tt->is_ident("dyn") ? Type::Kind::TraitObject : Type::Kind::ImplTrait;
                c.skip(1);
                return bounds(c, allow_plus, false);
            }
            if (tt->is_ident("fn") || tt->is_ident("unsafe") || tt->is_ident("extern"))
                return bare_fn(c, out);
            if (tt->is_ident("for")) return for_type(c, allow_plus, out);
            // Keywords such as `Self` and `crate` still begin a path. This comes after the words
            // with a grammar of their own, and what remains is reported by name.
            if (starts_path(c)) return path_type(c, allow_plus, out);
            return c.expected_found_keyword("a type");
        case TokenTree::Kind::Literal: return c.expected("a type");
    }
    // Reached through the `break` above, when a group's delimiter matches none of the listed
    // cases.
    return c.expected("a type");
}

// Reads the path first and then lets the token after it settle the kind: `!` with a group makes a
// macro call, an allowed `+` a trait object, anything else a plain path.
Failure Grammar::path_type(Cursor& c, bool allow_plus, Type& out) {
    if (auto f = path(c, PathStyle::Type, out.path)) return f;
    const TokenTree* after = c.peek(1);
    // Needs both the `!` and a visibly delimited group, as in `m!(x)`. The skip then covers those
    // two tokens, and the group's contents are not parsed.
    if (c.is_punct('!') && after && after->is_group() && after->delimiter != Delimiter::None) {
        c.skip(2);
        out.kind = Type::Kind::Macro;
        return {};
    }
    if (allow_plus && c.is_punct('+')) {
        // `A + B` without `dyn`: a trait object whose first bound is the path.
        c.skip(1);
        out.kind = Type::Kind::TraitObject;
        // The first bound is already consumed, so an empty rest is allowed and `A +` is accepted.
        return bounds(c, true, true);
    }
    out.kind = Type::Kind::Path;
    return {};
}

// `<Q as Tr>::rest` or `<Q>::rest`: `qself` is Q, the path is Tr's segments
// followed by the rest.
Failure Grammar::qualified_path(Cursor& c, Type& out) {
    // The caller has already seen the `<`. Everything is built in locals and moved into `out` at
    // the end, so `out` stays untouched if a step fails.
    c.skip(1);
    Box<Type> qself{Type{}};
    if (auto f = type(c, true, *qself)) return f;
    Path path;
    bool has_trait = c.is_ident("as");
    if (has_trait) {
        c.skip(1);
        if (auto f = this->path(c, PathStyle::Type, path)) return f;
    }
    if (!c.is_punct('>')) return c.expected("`>`");
    c.skip(1);
    if (!c.is_path_sep()) return c.expected("`::`");
    c.skip(2);
    // Without a trait the path is just what follows `>`, so `<Q>::rest` is stored as `::rest`,
    // leading colon included. With one, `<Q as Tr>::Item` gives the segments `Tr` and `Item`.
    if (!has_trait) path.leading_colon = true;
    while (true) {
        if (auto f = segment(c, PathStyle::Type, path.segments.emplace_back())) return f;
        // The separator is two tokens, so the next name sits at offset 2. A `::` followed by
        // something other than an identifier stays unconsumed for the caller.
        if (!(c.is_path_sep() && c.is_ident(2))) break;
        c.skip(2);
    }
    out.kind = Type::Kind::Path;
    out.qualified = true;
    out.qself = kestrow::move(qself);
    out.path = kestrow::move(path);
    return {};
}

// Takes one `&` only. In `&&T` the second `&` is its own token and is read by the nested call,
// which gives a reference to a reference.
Failure Grammar::reference(Cursor& c, Type& out) {
    c.skip(1);
    out.kind = Type::Kind::Reference;
    if (c.is_lifetime()) {
        // A lifetime is two tokens, the tick and the name; both are copied before the skip moves
        // past them.
        out.lifetime = {*c.peek(), *c.peek(1)};
        c.skip(2);
    }
    if (c.is_ident("mut")) {
        out.is_mut = true;
        c.skip(1);
    }
    // No `+` here: in `&A + B` the element is `A`, and `+ B` is left for whoever called.
    return elem(c, false, out.elem);
}

Failure Grammar::pointer(Cursor& c, Type& out) {
    c.skip(1);
    out.kind = Type::Kind::Ptr;
    if (c.is_ident("mut")) {
        out.is_mut = true;
    } else if (!c.is_ident("const")) {
        // A raw pointer must say which kind it is, so a bare `*T` is an error, unlike `&T`, where
        // leaving out `mut` is fine.
        return c.expected("`mut` or `const` in raw pointer type");
    }
    c.skip(1);
    return elem(c, false, out.elem);
}

// `[T]` or `[T; N]`, N being any expression up to the closing bracket.
Failure Grammar::bracketed(Cursor& c, Type& out) {
    // Moves the outer cursor past the whole group at once, while `in` walks the contents with its
    // own position. An error inside an empty group is reported at the group itself.
    Cursor in = Cursor::inside(c.advance());
    if (auto f = elem(in, true, out.elem)) return f;
    if (in.at_end()) {
        out.kind = Type::Kind::Slice;
        return {};
    }
    if (!in.is_punct(';')) return in.expected("`;` or `]`");
    in.skip(1);
    // Only the presence of a length is checked. Its tokens are not parsed, but they are kept
    // because type copies the whole bracket group.
    if (in.at_end()) return in.expected("an expression");
    out.kind = Type::Kind::Array;
    return {};
}

// `()`, `(T)`, `(T,)`, `(A, B)`.
Failure Grammar::parenthesized(Cursor& c, Type& out) {
    Cursor in = Cursor::inside(c.advance());
    // Tuple is the starting guess and stands for `()`, `(T,)` and `(A, B)`. Only a single type
    // with no comma after it, `(T)`, is changed to Paren below.
    out.kind = Type::Kind::Tuple;
    if (in.at_end()) return {};
    Box<Type> first{Type{}};
    if (auto f = type(in, true, *first)) return f;
    if (in.at_end()) {
        out.kind = Type::Kind::Paren;
        out.elem = kestrow::move(first);
        return {};
    }
    // Each round starts at the comma after an element. For `(A,)` the comma is skipped and the end
    // breaks the loop; for `(A, B)` the round also reads `B`. The elements are checked and then
    // dropped.
    while (!in.at_end()) {
        if (!in.is_punct(',')) return in.expected("`,` or `)`");
        in.skip(1);
        if (in.at_end()) break;
        Type next;
        if (auto f = type(in, true, next)) return f;
    }
    return {};
}

// A type passed through a macro fragment, in invisible delimiters.
Failure Grammar::invisible_group(Cursor& c, Type& out) {
    Cursor in = Cursor::inside(c.advance());
    out.kind = Type::Kind::Group;
    if (auto f = elem(in, true, out.elem)) return f;
    // The group must hold exactly one type, so leftover tokens are an error and not left for the
    // caller, whose cursor is already past the group.
    if (!in.at_end()) return in.unexpected();
    return {};
}

// `for<'a> unsafe extern "C" fn(A, ...) -> R`.
Failure Grammar::bare_fn(Cursor& c, Type& out) {
    out.kind = Type::Kind::BareFn;
    // Any `for<...>` has been consumed by for_type before this call. The qualifiers are optional
    // but ordered: `unsafe`, then `extern` with an optional ABI literal, then `fn`.
    if (c.is_ident("unsafe")) c.skip(1);
    if (c.is_ident("extern")) {
        c.skip(1);
        if (c.is_literal()) c.skip(1);
    }
    if (!c.is_ident("fn")) return c.expected("`fn`");
    c.skip(1);
    if (!c.is_group(Delimiter::Parenthesis)) return c.expected("`(`");
    Cursor args = Cursor::inside(c.advance());
    if (auto f = fn_args(args)) return f;
    if (c.is_arrow()) {
        c.skip(2);
        Type ret;
        // The return type takes no `+`, so a `+` after a function pointer belongs to the
        // surrounding construct.
        if (auto f = type(c, false, ret)) return f;
    }
    return {};
}

Failure Grammar::fn_args(Cursor& c) {
    return comma_list(c, [&]() -> Failure {
        Vec<Attribute> attrs;
        if (auto f = outer_attributes(c, attrs)) return f;
        const TokenTree* name = c.peek();
        // An argument name is optional and is dropped only with a single colon behind it. In `x:
        // u8` two tokens go; in `a::B` is_colon is false and the whole is read as a type.
        if (name && (is_plain_ident(*name) || name->is_ident("_")) && c.is_colon(1)) c.skip(2);
        // Tested after the name, so both `...` and `args: ...` are accepted. The dots are three
        // separate tokens.
        if (c.is_op("...")) {
            c.skip(3);
            return {};
        }
        Type arg;
        return type(c, true, arg);
    });
}

// `for<'a>` begins a function pointer or a trait object bound.
Failure Grammar::for_type(Cursor& c, bool allow_plus, Type& out) {
    size_t start = c.pos();
    if (auto f = for_binder(c)) return f;
    if (c.is_ident("fn") || c.is_ident("unsafe") || c.is_ident("extern")) return bare_fn(c, out);
    // What follows the binder decides the kind, so it has to be parsed before the choice. For a
    // trait object the cursor goes back to `for`, because bound reads the binder itself.
    c.seek(start);
    out.kind = Type::Kind::TraitObject;
    return bounds(c, allow_plus, false);
}

// ---- Paths ----

Failure Grammar::path(Cursor& c, PathStyle style, Path& out) {
    size_t start = c.pos();
    if (c.is_path_sep()) {
        out.leading_colon = true;
        c.skip(2);
    }
    while (true) {
        if (auto f = segment(c, style, out.segments.emplace_back())) return f;
        // Goes on only if a name follows the `::`. In `a::b::{c}` the loop takes `a::b` and stops,
        // so neither the second `::` nor the group ends up in the path's tokens.
        if (!(c.is_path_sep() && c.is_ident(2))) break;
        c.skip(2);
    }
    out.tokens = c.slice(start);
    return {};
}

Failure Grammar::segment(Cursor& c, PathStyle style, PathSegment& out) {
    size_t start = c.pos();
    const TokenTree* tt = c.peek();
    // An attribute path may use any identifier, keywords included. The other styles take only
    // plain identifiers and the few keywords that can begin a path.
    bool accepted = tt && tt->is_ident() &&
                    (style == PathStyle::Attribute || is_plain_ident(*tt) || is_path_keyword(*tt));
    if (!accepted) return c.expected_found_keyword("identifier");
    out.ident = c.advance();
    // Arguments are read only in type style; otherwise a `<` or a parenthesis after the name stays
    // where it is for the caller.
    if (style == PathStyle::Type) {
        // `Vec::<T>` means the same as `Vec<T>` in a type. The `::` is skipped only with `<`
        // behind it; before a name it separates segments and belongs to the loop in path.
        if (c.is_path_sep() && c.is_punct('<', 2)) c.skip(2);
        if (c.is_punct('<')) {
            out.args = PathSegment::Args::AngleBracketed;
            if (auto f = angle_args(c, out.generic_args)) return f;
        } else if (c.is_group(Delimiter::Parenthesis)) {
            out.args = PathSegment::Args::Parenthesized;
            if (auto f = paren_args(c)) return f;
        }
    }
    out.tokens = c.slice(start);
    return {};
}

// At `<`: generic arguments through the closing `>`. The lexer gives `>>`
// as two `>`, so a nested list closes on the first and leaves the second.
Failure Grammar::angle_args(Cursor& c, Vec<GenericArgument>& out) {
    c.skip(1);
    // Testing for `>` before each argument admits both `<>` and a trailing comma. At the end of
    // the tokens generic_arg fails, so an unclosed list cannot loop forever.
    while (!c.is_punct('>')) {
        if (auto f = generic_arg(c, out.emplace_back())) return f;
        if (c.is_punct(',')) {
            c.skip(1);
        } else if (!c.is_punct('>')) {
            return c.expected("`,` or `>`");
        }
    }
    c.skip(1);
    return {};
}

namespace {

// `Item`, `Item<'a>`: what may stand before `=` in a binding or before `:`
// in a constraint.
bool is_binding_name(const Type& ty) {
    // Only a single bare name can be bound, so `a::Item`, `::Item` and `<Q>::Item` are ruled out.
    // Angle-bracketed arguments are fine, but `Item(A)` is not.
    if (ty.kind != Type::Kind::Path || ty.qualified || ty.path.leading_colon) return false;
    if (ty.path.segments.size() != 1) return false;
    const PathSegment& seg = ty.path.segments[0];
    return seg.args != PathSegment::Args::Parenthesized && is_plain_ident(seg.ident);
}

}  // namespace

// Tries a lifetime, then a constant, then a type. Only a plain type argument is stored parsed, in
// `out.type`; the other kinds are described by their kind and tokens alone.
Failure Grammar::generic_arg(Cursor& c, GenericArgument& out) {
    size_t start = c.pos();
    if (c.is_lifetime()) {
        out.kind = GenericArgument::Kind::Lifetime;
        c.skip(2);
    } else if (is_const_start(c)) {
        out.kind = GenericArgument::Kind::Const;
        skip_const(c);
    } else {
        Box<Type> ty{Type{}};
        if (auto f = type(c, true, *ty)) return f;
        // `Item = T`, `N = 3`, `Item: Bound`: the name was read as a type.
        if (is_binding_name(*ty) && c.is_eq()) {
            c.skip(1);
            // The token after `=` separates the two bindings: `N = 3` is an associated constant,
            // `Item = u8` an associated type.
            if (is_const_start(c)) {
                out.kind = GenericArgument::Kind::AssocConst;
                skip_const(c);
            } else {
                out.kind = GenericArgument::Kind::AssocType;
                Type value;
                if (auto f = type(c, true, value)) return f;
            }
        } else if (is_binding_name(*ty) && c.is_colon()) {
            c.skip(1);
            out.kind = GenericArgument::Kind::Constraint;
            // An empty list is accepted, so `Item:` on its own is a constraint.
            if (auto f = bounds(c, true, true)) return f;
        } else {
            out.kind = GenericArgument::Kind::Type;
            out.type = kestrow::move(ty);
        }
    }
    out.tokens = c.slice(start);
    return {};
}

// `(A, B) -> C` after `Fn`.
Failure Grammar::paren_args(Cursor& c) {
    Cursor in = Cursor::inside(c.advance());
    // Captures `in` by reference, because the list and its elements must advance the same cursor.
    auto arg = [&] {
        Type ty;
        return type(in, true, ty);
    };
    if (auto f = comma_list(in, arg)) return f;
    if (c.is_arrow()) {
        c.skip(2);
        Type ret;
        // No `+` in the return type: in `Fn(A) -> B + Send` the `+ Send` is a further bound beside
        // `Fn` and is left for the loop in bounds.
        if (auto f = type(c, false, ret)) return f;
    }
    return {};
}

// ---- Bounds ----

Failure Grammar::bounds(Cursor& c, bool allow_plus, bool allow_empty) {
    // With `allow_plus` false exactly one bound is read. `allow_empty` concerns only a list with
    // no bound at all; a trailing `+` is accepted whenever `+` is.
    Level level(*this);
    if (auto f = level.check(c)) return f;
    if (!starts_bound(c)) {
        if (allow_empty) return {};
        return c.expected("a trait bound");
    }
    while (true) {
        if (auto f = bound(c)) return f;
        if (!allow_plus || !c.is_punct('+')) return {};
        c.skip(1);
        // The `+` is already consumed here, so `A + B +` ends successfully with the cursor after
        // the last `+`.
        if (!starts_bound(c)) return {};
    }
}

// Only checks the syntax and advances. Nothing parsed is returned, as callers keep the bound
// through their own token slices.
Failure Grammar::bound(Cursor& c) {
    if (c.is_lifetime()) {
        c.skip(2);
        return {};
    }
    // An invisible group is taken whole, without a look at what it holds.
    if (c.is_group(Delimiter::None)) {
        c.skip(1);
        return {};
    }
    if (c.is_group(Delimiter::Parenthesis)) {
        Cursor in = Cursor::inside(c.advance());
        if (auto f = bound(in)) return f;
        if (!in.at_end()) return in.unexpected();
        return {};
    }
    if (c.is_ident("use")) return precise_capture(c);
    // The `?` may stand on either side of the binder, as in `?for<'a> Tr` or `for<'a> ?Tr`, which
    // is why it is looked for twice.
    if (c.is_punct('?')) c.skip(1);
    if (c.is_ident("for")) {
        if (auto f = for_binder(c)) return f;
    }
    if (c.is_punct('?')) c.skip(1);
    Path trait;
    return path(c, PathStyle::Type, trait);
}

// `for<'a, 'b>`.
Failure Grammar::for_binder(Cursor& c) {
    c.skip(1);
    // The function generic_params skips its first token unchecked, so the `<` has to be confirmed
    // here.
    if (!c.is_punct('<')) return c.expected("`<`");
    Generics binder;
    return generic_params(c, binder);
}

// `use<'a, T>`.
Failure Grammar::precise_capture(Cursor& c) {
    c.skip(2);
    while (!c.is_punct('>')) {
        if (c.is_lifetime()) {
            // The end of the tokens matches neither this branch nor the next and gives an error,
            // so a list without `>` still ends the loop.
            c.skip(2);
        } else if (c.peek() && (is_plain_ident(*c.peek()) || c.is_ident("Self"))) {
            c.skip(1);
        } else {
            return c.expected("a lifetime or a generic parameter");
        }
        if (c.is_punct(',')) {
            c.skip(1);
        } else if (!c.is_punct('>')) {
            return c.expected("`,` or `>`");
        }
    }
    c.skip(1);
    return {};
}

// ---- Generic parameters and where clauses ----

Failure Grammar::generic_params(Cursor& c, Generics& out) {
    // The cursor must be at `<`. The recorded tokens include both angle brackets, and `<>` yields
    // an empty parameter list.
    size_t start = c.pos();
    c.skip(1);
    while (!c.is_punct('>')) {
        GenericParam param;
        if (auto f = generic_param(c, param)) return f;
        out.params.push_back(kestrow::move(param));
        if (c.is_punct(',')) {
            c.skip(1);
        } else if (!c.is_punct('>')) {
            return c.expected("`,` or `>`");
        }
    }
    c.skip(1);
    out.tokens = c.slice(start);
    return {};
}

namespace {

// `'b + 'c`, perhaps empty, perhaps with a trailing `+`.
void skip_lifetime_bounds(Cursor& c) {
    // For `'b + 'c` this takes two rounds and returns when no `+` follows `'c`. With a trailing
    // `+` the loop condition fails instead, which is just as good an end.
    while (c.is_lifetime()) {
        c.skip(2);
        if (!c.is_punct('+')) return;
        c.skip(1);
    }
}

}  // namespace

Failure Grammar::generic_param(Cursor& c, GenericParam& out) {
    // Taken before the attributes, so they remain in the parameter's tokens although their parsed
    // form is dropped.
    size_t start = c.pos();
    Vec<Attribute> attrs;
    if (auto f = outer_attributes(c, attrs)) return f;
    if (c.is_lifetime()) {
        out.kind = GenericParam::Kind::Lifetime;
        // A lifetime's name is two tokens, tick and identifier; constant and type parameters store
        // one.
        out.name = {*c.peek(), *c.peek(1)};
        c.skip(2);
        if (c.is_colon()) {
            // Set even if no bound follows, so `'a:` can be told from `'a`.
            out.has_colon = true;
            c.skip(1);
            skip_lifetime_bounds(c);
        }
    } else if (c.is_ident("const")) {
        out.kind = GenericParam::Kind::Const;
        c.skip(1);
        if (!c.peek() || !is_plain_ident(*c.peek())) return c.expected_found_keyword("identifier");
        out.name = {c.advance()};
        // The type of a const parameter is mandatory, while the colon of the other two kinds is
        // optional.
        if (!c.is_colon()) return c.expected("`:`");
        out.has_colon = true;
        c.skip(1);
        Type ty;
        if (auto f = type(c, false, ty)) return f;
        if (c.is_eq()) {
            c.skip(1);
            if (auto f = const_default(c)) return f;
        }
    } else if (c.is_ident()) {
        out.kind = GenericParam::Kind::Type;
        if (!is_plain_ident(*c.peek())) return c.expected_found_keyword("identifier");
        out.name = {c.advance()};
        if (c.is_colon()) {
            out.has_colon = true;
            c.skip(1);
            // Stops before an `=`, so in `T: A = B` the bounds end at `A` and the default is read
            // next.
            if (auto f = bounds(c, true, true)) return f;
        }
        if (c.is_eq()) {
            c.skip(1);
            Type def;
            if (auto f = type(c, true, def)) return f;
        }
    } else {
        return c.expected("a generic parameter");
    }
    out.tokens = c.slice(start);
    return {};
}

// A default is either a constant that skip_const can step over, such as `-1` or `{ N + 1 }`, or a
// path naming one.
Failure Grammar::const_default(Cursor& c) {
    if (is_const_start(c)) {
        skip_const(c);
        return {};
    }
    if (!starts_path(c)) return c.expected("a const expression");
    Path value;
    return path(c, PathStyle::Type, value);
}

Failure Grammar::where_clause(Cursor& c, TokenStream& out) {
    size_t start = c.pos();
    c.skip(1);
    // The clause ends before a brace group, a `;` or the end, and that token is left for the
    // caller. A bare `where` and a trailing comma are both accepted and kept in the slice.
    while (!c.at_end() && !c.is_group(Delimiter::Brace) && !c.is_punct(';')) {
        if (auto f = where_predicate(c)) return f;
        if (c.is_punct(',')) {
            c.skip(1);
        } else if (!c.at_end() && !c.is_group(Delimiter::Brace) && !c.is_punct(';')) {
            return c.expected("`,`");
        }
    }
    out = c.slice(start);
    return {};
}

Failure Grammar::where_predicate(Cursor& c) {
    // A lifetime is bounded only by lifetimes, as in `'a: 'b + 'c`, so it does not go through
    // bounds.
    if (c.is_lifetime()) {
        c.skip(2);
        if (!c.is_colon()) return c.expected("`:`");
        c.skip(1);
        skip_lifetime_bounds(c);
        return {};
    }
    if (c.is_ident("for")) {
        if (auto f = for_binder(c)) return f;
    }
    Type bounded;
    // The bounded type takes no `+`. A path in it, as in `T::Item: Tr`, consumes its own `::` and
    // leaves the single colon for the next check.
    if (auto f = type(c, false, bounded)) return f;
    if (!c.is_colon()) return c.expected("`:`");
    c.skip(1);
    // The list may be empty, so `T:` is a complete predicate.
    return bounds(c, true, true);
}

}  // namespace kestrow::parsing
