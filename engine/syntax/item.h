// The item model: a struct, enum or union definition as the parser delivers
// it. Every node keeps the tokens it was parsed from (`tokens`), so code that
// splices a node "as written" keeps the user's spans. An item and its fields
// print back from their parts (`to_tokens`), so attributes removed from the
// model are gone from the printed item.
#pragma once

#include "base/box.h"
#include "base/optional.h"
#include "base/vec.h"
#include "syntax/token.h"

namespace kestrow {

struct Type;

// One generic argument of a path segment: `'a`, `T`, `3`, `{ N }`,
// `Item = T`, `N = 3`, `Item: Bound`.
struct GenericArgument {
    enum class Kind { Lifetime, Type, Const, AssocType, AssocConst, Constraint };
    Kind kind = Kind::Type;
    TokenStream tokens;  // the argument as written
    Box<Type> type;      // Kind::Type only
};

struct PathSegment {
    enum class Args { None, AngleBracketed, Parenthesized };
    TokenTree ident;  // the segment's identifier (`self`, `Self`, `crate`, `super` included)
    Args args = Args::None;
    Vec<GenericArgument> generic_args;  // Args::AngleBracketed only
    TokenStream tokens;                 // the segment as written
};

struct Path {
    bool leading_colon = false;
    Vec<PathSegment> segments;
    TokenStream tokens;  // the path as written

    // Whether the path is the plain word `word` alone: `core::repr` and
    // `repr::<X>` are other paths than `repr`.
    bool is_word(Str word) const {
        return !leading_colon && segments.size() == 1 &&
               segments[0].args == PathSegment::Args::None && segments[0].ident.is_ident(word);
    }
};

struct Type {
    enum class Kind {
        Path,         // `a::B<C>`, `<T as Tr>::X` (qualified)
        Reference,    // `&'a mut T`
        Slice,        // `[T]`
        Array,        // `[T; N]`
        Tuple,        // `()`, `(A,)`, `(A, B)`
        Ptr,          // `*const T`, `*mut T`
        BareFn,       // `for<'a> unsafe extern "C" fn(A) -> B`
        TraitObject,  // `dyn A + 'a`, bare `A + B` is a Path or TraitObject
        ImplTrait,    // `impl A + B`
        Never,        // `!`
        Infer,        // `_`
        Macro,        // `m!(...)`
        Paren,        // `(T)`
        Group,        // a type in an invisible (None-delimited) group
    };
    Kind kind = Kind::Path;
    TokenStream tokens;  // the type as written

    // Kind::Path: the path; `qualified` when written `<Q as Tr>::rest` or `<Q>::rest`.
    // A qualified path holds Tr's segments followed by the rest (`<Q>::rest`:
    // the rest alone, with `leading_colon`), and `qself` is Q.
    // Kind::Macro: the macro's path.
    Path path;
    bool qualified = false;
    Box<Type> qself;

    // Reference, Slice, Array, Ptr, Paren, Group: the inner type.
    Box<Type> elem;
    // Reference: its lifetime (the two tokens `'` `a`), empty when elided.
    TokenStream lifetime;
    bool is_mut = false;  // Reference and Ptr

    // Accessors that check the kind, null for any other kind.
    // Reference, Slice, Array, Ptr, Paren, Group: the inner type.
    const Type* inner() const {
        switch (kind) {
            case Kind::Reference:
            case Kind::Slice:
            case Kind::Array:
            case Kind::Ptr:
            case Kind::Paren:
            case Kind::Group: return elem.get();
            default: return nullptr;
        }
    }
    // Path, not qualified: the path.
    const Path* plain_path() const { return kind == Kind::Path && !qualified ? &path : nullptr; }
};

struct Attribute {
    enum class Args { None, Delimited, NameValue };
    TokenStream tokens;  // `#` and the bracket group, as written
    Path path;           // the attribute's path, e.g. `kestrow::derive`
    Args args = Args::None;
    Delimiter args_delimiter = Delimiter::None;  // Args::Delimited only
    TokenStream args_tokens;                     // inside the delimiters, or the value after `=`

    SpanRange span() const { return SpanRange::of(tokens); }
};

// Empty `tokens` for inherited (private) visibility.
struct Visibility {
    TokenStream tokens;
    bool is_inherited() const { return tokens.empty(); }
};

struct GenericParam {
    enum class Kind { Lifetime, Type, Const };
    Kind kind = Kind::Type;
    TokenStream tokens;      // the whole parameter as written (attributes, bounds, default)
    TokenStream name;        // `'a` (two tokens), `T` or `N`
    bool has_colon = false;  // the name is followed by `:` (bounds, perhaps empty)
};

struct Generics {
    TokenStream tokens;  // `<` ... `>` as written; empty when there is no parameter list
    Vec<GenericParam> params;
    TokenStream where_clause;  // `where ...` as written, without a trailing `;`; empty when absent

    bool has(GenericParam::Kind kind) const;
    // The parameter list `<...>`; the call site when there is none.
    SpanRange span() const { return SpanRange::of(tokens); }
};

struct Field {
    Vec<Attribute> attrs;
    Visibility vis;
    Optional<TokenTree> ident;  // absent for a tuple field
    Type ty;
    SpanRange span;  // the field as written, attributes included

    bool is_named() const { return ident.has_value(); }
    TokenStream to_tokens() const;  // attrs, vis, `ident :`, type
};

struct Fields {
    enum class Kind { Named, Tuple, Unit };
    Kind kind = Kind::Unit;
    Vec<Field> list;
    TokenTree group;  // the brace or parenthesis group's delimiter and spans (Named,
                      // Tuple); its stream is left empty, the fields are in `list`

    bool empty() const { return list.empty(); }
    size_t size() const { return list.size(); }
    // The fields in their delimiters, printed from `list`; empty for Unit.
    TokenStream to_tokens() const;
};

struct Variant {
    Vec<Attribute> attrs;
    TokenTree ident;
    Fields fields;
    Optional<TokenStream> discriminant;  // the expression after `=`
    SpanRange span;                      // the variant as written, attributes included

    TokenStream to_tokens() const;
};

struct Item {
    enum class Kind { Struct, Enum, Union };
    Vec<Attribute> attrs;
    Visibility vis;
    Kind kind = Kind::Struct;
    TokenTree keyword;  // `struct`, `enum` or `union`
    TokenTree ident;
    Generics generics;
    Fields fields;             // Struct and Union
    Vec<Variant> variants;     // Enum
    TokenTree body;            // the brace group of an enum or union, or the struct's
                               // field group, with an empty stream (the contents are
                               // in `fields` or `variants`); a `;` token for a unit struct
    Optional<TokenTree> semi;  // the `;` ending a tuple or unit struct

    // The whole item as it now stands: its first token to its last.
    SpanRange span() const;
    // The item printed from its parts.
    TokenStream to_tokens() const;
};

}  // namespace kestrow
