// A read position in one token stream, for the parser. Cursors never copy
// the stream they walk; nodes copy only the slices they keep.
#pragma once

#include <stddef.h>

#include "base/optional.h"
#include "base/sort.h"
#include "base/str.h"
#include "base/string.h"
#include "syntax/error.h"
#include "syntax/token.h"

namespace kestrow::parsing {

// A parse step either succeeds (nothing) or yields the one error, which
// must not be dropped.
class [[nodiscard]] Failure : public Optional<Error> {
public:
    using Optional<Error>::Optional;
    Failure() = default;
    Failure(Optional<Error> error) : Optional<Error>(kestrow::move(error)) {}
};

class Cursor {
public:
    // `fallback` is where running out of tokens is reported before any token
    // has been seen: the call site for a whole input, the group for its inside.
    Cursor(const TokenStream& tokens, SpanRange fallback)
        : tokens_(tokens.data()), size_(tokens.size()), fallback_(fallback) {}
    static Cursor inside(const TokenTree& group) {
        return Cursor(group.stream, SpanRange::of(group));
    }

    bool at_end() const { return pos_ >= size_; }
    size_t pos() const { return pos_; }
    void seek(size_t pos) { pos_ = pos; }

    // The token `ahead` places on, or null past the end.
    const TokenTree* peek(size_t ahead = 0) const {
        size_t at = pos_ + ahead;
        return at < size_ ? tokens_ + at : nullptr;
    }
    const TokenTree& advance() { return tokens_[pos_++]; }
    void skip(size_t count) { pos_ += count; }

    // The parser is built unoptimised in the user's build, where every call
    // costs: these look at the token once.
    bool is_ident(size_t ahead = 0) const {
        const TokenTree* tt = peek(ahead);
        return tt && tt->kind == TokenTree::Kind::Ident;
    }
    bool is_ident(Str text, size_t ahead = 0) const {
        const TokenTree* tt = peek(ahead);
        return tt && tt->is_ident(text);
    }
    bool is_punct(char c, size_t ahead = 0) const {
        const TokenTree* tt = peek(ahead);
        return tt && tt->kind == TokenTree::Kind::Punct && tt->punct == c;
    }
    bool is_group(Delimiter d, size_t ahead = 0) const {
        const TokenTree* tt = peek(ahead);
        return tt && tt->kind == TokenTree::Kind::Group && tt->delimiter == d;
    }
    bool is_literal(size_t ahead = 0) const {
        const TokenTree* tt = peek(ahead);
        return tt && tt->kind == TokenTree::Kind::Literal;
    }
    // `'` joined to an identifier.
    bool is_lifetime(size_t ahead = 0) const {
        const TokenTree* tick = peek(ahead);
        return tick && tick->is_punct('\'') && tick->spacing == Spacing::Joint &&
               is_ident(ahead + 1);
    }
    // A multi-character operator such as `::` or `->`: joint punctuation
    // spelling `op`, starting `ahead` places on.
    bool is_op(Str op, size_t ahead = 0) const {
        for (size_t i = 0; i < op.size(); ++i) {
            const TokenTree* tt = peek(ahead + i);
            if (!tt || !tt->is_punct(op[i])) return false;
            if (i + 1 < op.size() && tt->spacing != Spacing::Joint) return false;
        }
        return true;
    }
    // A lone `c`, not the start of the multi-character operator `c` + `next`.
    bool is_punct_not_op(char c, Str nexts, size_t ahead = 0) const {
        if (!is_punct(c, ahead)) return false;
        if (peek(ahead)->spacing != Spacing::Joint) return true;
        const TokenTree* after = peek(ahead + 1);
        return !(after && after->is_punct() && nexts.find(after->punct) != Str::npos);
    }
    bool is_path_sep(size_t ahead = 0) const {
        const TokenTree* first = peek(ahead);
        if (!first || !first->is_punct(':') || first->spacing != Spacing::Joint) return false;
        const TokenTree* second = peek(ahead + 1);
        return second && second->is_punct(':');
    }
    // A single `:`, not half of `::`.
    bool is_colon(size_t ahead = 0) const { return is_punct(':', ahead) && !is_path_sep(ahead); }
    // A single `=`, not the start of `==` or `=>`.
    bool is_eq(size_t ahead = 0) const { return is_punct_not_op('=', "=>", ahead); }
    bool is_arrow(size_t ahead = 0) const { return is_op("->", ahead); }

    // Copies of [from, pos), exactly as written, spacing included: a node
    // spliced back prints as the user wrote it.
    TokenStream slice(size_t from) const {
        TokenStream out;
        append(out, tokens_ + from, tokens_ + pos_);
        return out;
    }

    // The range of [from, pos), or the current token when nothing was consumed.
    SpanRange range_from(size_t from) const {
        if (from >= pos_) return here();
        return {tokens_[from].first_span(), tokens_[pos_ - 1].last_span()};
    }

    // Where an error about the current token points: the token (all of a
    // lifetime or a multi-character operator), or, at the end, the last token
    // seen.
    SpanRange here() const {
        if (at_end()) return end_span();
        const TokenTree& tt = *peek();
        size_t len = is_lifetime() ? 2 : operator_length();
        return {tt.first_span(), peek(len - 1)->last_span()};
    }
    SpanRange end_span() const {
        if (pos_ == 0 || size_ == 0) return fallback_;
        return SpanRange::of(tokens_[kestrow::min(pos_, size_) - 1]);
    }

    // "expected X" at the current token, or "unexpected end of input,
    // expected X" at the last token seen.
    Error expected(Str what) const {
        if (at_end()) return Error("unexpected end of input, expected " + String(what), end_span());
        return Error("expected " + String(what), here());
    }
    // The same, naming a keyword found where an identifier or a type belongs.
    Error expected_found_keyword(Str what) const {
        const TokenTree* tt = peek();
        if (tt && tt->is_ident("_"))
            return Error("expected " + String(what) + ", found `_`", here());
        if (tt && tt->is_ident() && is_keyword(tt->text)) {
            return Error("expected " + String(what) + ", found keyword `" + tt->text + "`", here());
        }
        return expected(what);
    }
    Error unexpected() const { return Error("unexpected token", here()); }

private:
    // How many joint punctuation tokens spell the operator at the cursor (1
    // for anything that is not a multi-character operator).
    size_t operator_length() const {
        static constexpr Str kOperators[] = {
            "...", "..=", "<<=", ">>=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&",
            "||",  "..",  "<<",  ">>",  "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|="};
        for (Str op : kOperators) {
            if (is_op(op)) return op.size();
        }
        return 1;
    }

    // The stream's tokens, as a plain array: the parser is built unoptimised.
    const TokenTree* tokens_;
    size_t size_;
    SpanRange fallback_;
    size_t pos_ = 0;
};

}  // namespace kestrow::parsing
