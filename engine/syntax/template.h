// Generated code as template text with `$name` holes. The text is lexed
// once, when the Template is built (make them `static const`), and expanded
// by splicing token streams into the holes. Template tokens carry the call
// site's span; spliced tokens keep their own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/token.h"

namespace kestrow {

class Template {
public:
    // One value for a hole: a stream, or a single token. A stream bound as
    // an rvalue (`kestrow::move(pieces)`, or a temporary) is moved into a hole
    // that appears once in the template, copied into one that repeats; such
    // a binding serves one expansion, and a second use is an internal error.
    struct Value {
        Value(const TokenStream& ts) : stream(&ts) {}
        Value(TokenStream&& ts) : stream(&ts), movable(&ts) {}
        Value(const TokenTree& tt) : token(&tt) {}
        const TokenStream* stream = nullptr;
        const TokenTree* token = nullptr;
        TokenStream* movable = nullptr;
        mutable bool moved = false;
    };
    struct Binding {
        Str name;
        Value value;
    };

    explicit Template(Str text);

    // `expand({{"name", ident}, {"body", body}})`. Every hole must be bound:
    // an unbound hole, like a moved value used twice, expands to an internal
    // error (see syntax/error.h).
    TokenStream expand() const { return expand(nullptr, 0); }
    template <size_t N>
    TokenStream expand(const Binding (&bindings)[N]) const {
        return expand(bindings, N);
    }
    TokenStream expand(const Binding* bindings, size_t count) const;
    // Appends the expansion to `out`.
    void expand_into(TokenStream& out) const { expand_into(out, nullptr, 0); }
    template <size_t N>
    void expand_into(TokenStream& out, const Binding (&bindings)[N]) const {
        expand_into(out, bindings, N);
    }
    void expand_into(TokenStream& out, const Binding* bindings, size_t count) const;

private:
    // The template text as a tree of groups. A group's contents are steps:
    // a run of its tokens (leaves, and groups with an empty stream), a hole,
    // or a group whose contents follow in `groups`.
    struct Step {
        enum class Kind : uint8_t { Run, Hole, Group };
        Kind kind;
        uint32_t index = 0;  // Run: first token; Hole: into holes_; Group: into `groups`
        uint32_t count = 0;  // Run: how many tokens
    };
    struct Group {
        TokenStream tokens;  // the group's tokens, holes left out
        Vec<Step> steps;
        Vec<Group> groups;
        Vec<int> holes;  // the holes directly inside
    };
    struct Hole {
        String name;
        int uses = 0;
    };
    class Expansion;

    void build(TokenStream tokens, Group& into);

    Group root_;  // the whole text
    Vec<Hole> holes_;
};

}  // namespace kestrow
