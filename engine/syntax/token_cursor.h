// A read position in one token stream, for the parser. Cursors never copy
// the stream they walk; nodes copy only the slices they keep.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "syntax/error.h"
#include "syntax/token.h"

namespace kestrow::parsing {

// A parse step either succeeds (nothing) or yields the one error.
using Failure = std::optional<Error>;

class Cursor {
public:
    // `fallback` is where running out of tokens is reported before any token
    // has been seen: the call site for a whole input, the group for its inside.
    Cursor(const TokenStream& tokens, SpanRange fallback) : tokens_(&tokens), fallback_(fallback) {}
    static Cursor inside(const TokenTree& group) { return Cursor(group.stream, SpanRange::of(group)); }

    bool at_end() const { return pos_ >= tokens_->size(); }
    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }

    // The token `ahead` places on, or null past the end.
    const TokenTree* peek(std::size_t ahead = 0) const {
        std::size_t at = pos_ + ahead;
        return at < tokens_->size() ? &(*tokens_)[at] : nullptr;
    }
    const TokenTree& advance() { return (*tokens_)[pos_++]; }
    void skip(std::size_t count) { pos_ += count; }

    bool is_ident(std::size_t ahead = 0) const { return peek(ahead) && peek(ahead)->is_ident(); }
    bool is_ident(std::string_view text, std::size_t ahead = 0) const {
        return peek(ahead) && peek(ahead)->is_ident(text);
    }
    bool is_punct(char c, std::size_t ahead = 0) const { return peek(ahead) && peek(ahead)->is_punct(c); }
    bool is_group(Delimiter d, std::size_t ahead = 0) const {
        return peek(ahead) && peek(ahead)->is_group(d);
    }
    bool is_literal(std::size_t ahead = 0) const { return peek(ahead) && peek(ahead)->is_literal(); }
    // `'` joined to an identifier.
    bool is_lifetime(std::size_t ahead = 0) const {
        const TokenTree* tick = peek(ahead);
        return tick && tick->is_punct('\'') && tick->spacing == Spacing::Joint && is_ident(ahead + 1);
    }
    // A multi-character operator such as `::` or `->`: joint punctuation
    // spelling `op`, starting `ahead` places on.
    bool is_op(std::string_view op, std::size_t ahead = 0) const {
        for (std::size_t i = 0; i < op.size(); ++i) {
            const TokenTree* tt = peek(ahead + i);
            if (!tt || !tt->is_punct(op[i])) return false;
            if (i + 1 < op.size() && tt->spacing != Spacing::Joint) return false;
        }
        return true;
    }
    // A lone `c`, not the start of the multi-character operator `c` + `next`.
    bool is_punct_not_op(char c, std::string_view nexts, std::size_t ahead = 0) const {
        if (!is_punct(c, ahead)) return false;
        if (peek(ahead)->spacing != Spacing::Joint) return true;
        const TokenTree* after = peek(ahead + 1);
        return !(after && after->is_punct() && nexts.find(after->punct) != std::string_view::npos);
    }
    bool is_path_sep(std::size_t ahead = 0) const { return is_op("::", ahead); }
    // A single `:`, not half of `::`.
    bool is_colon(std::size_t ahead = 0) const { return is_punct(':', ahead) && !is_path_sep(ahead); }
    // A single `=`, not the start of `==` or `=>`.
    bool is_eq(std::size_t ahead = 0) const { return is_punct_not_op('=', "=>", ahead); }
    bool is_arrow(std::size_t ahead = 0) const { return is_op("->", ahead); }

    // Copies of [from, pos), exactly as written, spacing included: a node
    // spliced back prints as the user wrote it.
    TokenStream slice(std::size_t from) const {
        return TokenStream(tokens_->begin() + static_cast<std::ptrdiff_t>(from),
                           tokens_->begin() + static_cast<std::ptrdiff_t>(pos_));
    }

    // The range of [from, pos), or the current token when nothing was consumed.
    SpanRange range_from(std::size_t from) const {
        if (from >= pos_) return here();
        return {(*tokens_)[from].first_span(), (*tokens_)[pos_ - 1].last_span()};
    }

    // Where an error about the current token points: the token (all of a
    // lifetime or a multi-character operator), or, at the end, the last token
    // seen.
    SpanRange here() const {
        if (at_end()) return end_span();
        const TokenTree& tt = *peek();
        std::size_t len = is_lifetime() ? 2 : operator_length();
        return {tt.first_span(), peek(len - 1)->last_span()};
    }
    SpanRange end_span() const {
        if (pos_ == 0 || tokens_->empty()) return fallback_;
        return SpanRange::of((*tokens_)[std::min(pos_, tokens_->size()) - 1]);
    }

    // "expected X" at the current token, or "unexpected end of input,
    // expected X" at the last token seen.
    Error expected(std::string_view what) const {
        if (at_end()) return Error("unexpected end of input, expected " + std::string(what), end_span());
        return Error("expected " + std::string(what), here());
    }
    // The same, naming a keyword found where an identifier or a type belongs.
    Error expected_found_keyword(std::string_view what) const {
        const TokenTree* tt = peek();
        if (tt && tt->is_ident("_")) return Error("expected " + std::string(what) + ", found `_`", here());
        if (tt && tt->is_ident() && is_keyword(tt->text)) {
            return Error("expected " + std::string(what) + ", found keyword `" + tt->text + "`", here());
        }
        return expected(what);
    }
    Error unexpected() const { return Error("unexpected token", here()); }

private:
    // How many joint punctuation tokens spell the operator at the cursor (1
    // for anything that is not a multi-character operator).
    std::size_t operator_length() const {
        static constexpr std::string_view kOperators[] = {
            "...", "..=", "<<=", ">>=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&", "||", "..",
            "<<",  ">>",  "+=",  "-=",  "*=", "/=", "%=", "^=", "&=", "|="};
        for (std::string_view op : kOperators) {
            if (is_op(op)) return op.size();
        }
        return 1;
    }

    const TokenStream* tokens_;
    SpanRange fallback_;
    std::size_t pos_ = 0;
};

// A non-keyword identifier (raw identifiers included).
inline bool is_plain_ident(const TokenTree& tt) { return tt.is_ident() && !is_keyword(tt.text); }

}  // namespace kestrow::parsing
