// Token trees: the same four kinds the compiler hands to a procedural macro.
//
// Every token carries a span id. Ids are opaque to the engine: they index a
// table kept by whoever produced the tokens (the Rust bridge, or the lexer's
// SpanTable). Id 0 is always "the call site of the macro".
#pragma once

#include <stdint.h>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/text.h"

namespace kestrow {

using SpanId = uint32_t;
inline constexpr SpanId kCallSite = 0;
// Carried by the tokens of an internal failure (see syntax/error.h) and by
// no input token: the wire form refuses it.
inline constexpr SpanId kInternalSpan = 0xFFFFFFFF;

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

struct TokenTree;
using TokenStream = Vec<TokenTree>;

struct TokenTree {
    enum class Kind : uint8_t { Ident, Punct, Literal, Group };

    Kind kind = Kind::Punct;
    // Punct only.
    char punct = 0;
    Spacing spacing = Spacing::Alone;
    // Group only.
    Delimiter delimiter = Delimiter::None;
    // Ident, Punct and Literal: the token's span. Group: the span of the
    // whole group (what an output group is given).
    SpanId span = kCallSite;
    // Group only.
    SpanId open = kCallSite;   // span of the opening delimiter
    SpanId close = kCallSite;  // span of the closing delimiter
    // Ident: the identifier, with "r#" for raw identifiers.
    // Literal: the literal's source text ("1u8", "\"a\"", "r#\"x\"#").
    Text text;
    // Group only.
    TokenStream stream;

    // Its members are plain values, a Text and a Vec (see the assertion below).
    using RelocatesBytewise = void;

    TokenTree() = default;
    // Generated code copies template tokens by the hundred, nearly all of
    // them leaves: their copy skips the empty stream's. (Every member is
    // listed here.)
    TokenTree(const TokenTree& other)
        : kind(other.kind),
          punct(other.punct),
          spacing(other.spacing),
          delimiter(other.delimiter),
          span(other.span),
          open(other.open),
          close(other.close),
          text(other.text) {
        if (!other.stream.empty()) stream = other.stream;
    }
    TokenTree(TokenTree&&) noexcept = default;
    // Out of line, where they are optimised: the parser, built unoptimised,
    // assigns tokens one at a time.
    TokenTree& operator=(const TokenTree& other);
    TokenTree& operator=(TokenTree&& other) noexcept;
    ~TokenTree() = default;

    static TokenTree ident(Text text, SpanId span = kCallSite);
    static TokenTree punct_token(char c, Spacing spacing = Spacing::Alone, SpanId span = kCallSite);
    static TokenTree literal(Text text, SpanId span = kCallSite);
    static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span = kCallSite);

    bool is_ident() const { return kind == Kind::Ident; }
    // Whether this is the identifier or keyword `word`, compared as the
    // compiler compares them: `r#cfg` is the identifier `cfg`, but a raw
    // identifier is never a keyword, not even a weak one (`r#mut`, `r#union`
    // are names). Every test of a token against a word goes through here.
    // Out of line, where it is optimised: the parsers and generators, built
    // unoptimised, ask it of nearly every token.
    bool is_ident(Str word) const;
    // An identifier's name, as is_ident compares it: the text without the
    // `r#` of a raw identifier.
    Str ident_name() const;
    bool is_punct() const { return kind == Kind::Punct; }
    bool is_punct(char c) const { return kind == Kind::Punct && punct == c; }
    bool is_literal() const { return kind == Kind::Literal; }
    bool is_group() const { return kind == Kind::Group; }
    bool is_group(Delimiter d) const { return kind == Kind::Group && delimiter == d; }

    // The span an error pointing at this token should start at / end at.
    SpanId first_span() const { return kind == Kind::Group ? open : span; }
    SpanId last_span() const { return kind == Kind::Group ? close : span; }

    friend bool operator==(const TokenTree&, const TokenTree&) = default;
};
static_assert(Relocatable<Text> && Relocatable<TokenStream>);

// A range of input tokens, from the first token's span to the last one's.
struct SpanRange {
    SpanId first = kCallSite;
    SpanId last = kCallSite;

    static SpanRange of(SpanId id) { return {id, id}; }
    static SpanRange of(const TokenTree& tt) { return {tt.first_span(), tt.last_span()}; }
    // The range covered by a stream; the call site for an empty stream.
    static SpanRange of(const TokenStream& ts);

    friend bool operator==(const SpanRange&, const SpanRange&) = default;
};

// Building streams.
void append(TokenStream& to, const TokenStream& from);
void append(TokenStream& to, const TokenTree* first, const TokenTree* last);
void append(TokenStream& to, TokenStream&& from);
void append(TokenStream& to, TokenTree tt);
// `ts` with every span (groups' delimiters included) set to `span`: generated
// code that the compiler should report at one place of the user's.
TokenStream respan(TokenStream ts, SpanId span);

// Literal builders, with the source text the compiler expects.
TokenTree string_literal(Str value, SpanId span = kCallSite);
TokenTree raw_string_literal(Str value, SpanId span = kCallSite);
// `suffix` is "u8", "usize", ... or empty for an unsuffixed literal.
TokenTree int_literal(uint64_t value, Str suffix = "", SpanId span = kCallSite);

// True for words that a plain (non-raw) identifier may not be: strict and
// reserved keywords of every edition. `_` is not an identifier either.
bool is_keyword(Str word);
// An identifier that is not a keyword (raw identifiers included).
bool is_plain_ident(const TokenTree& tt);
// Whether `ident` is one of the identifiers of `ts`, at any depth, written plain or raw.
bool names(const TokenStream& ts, Str ident);

}  // namespace kestrow
