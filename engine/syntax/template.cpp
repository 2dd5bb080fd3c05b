#include "syntax/template.h"

#include "syntax/error.h"
#include "syntax/lexer.h"

namespace kestrow {

namespace {

// Room for `more` tokens after the end of `out`, growing geometrically so
// that appending expansion after expansion stays linear.
void reserve_more(TokenStream& out, size_t more) {
    size_t needed = out.size() + more;
    if (needed > out.capacity()) out.reserve(kestrow::max(needed, 2 * out.capacity()));
}

}  // namespace

// The values bound to a template's holes, looked up once per expansion.
class Template::Expansion {
public:
    Expansion(const Template& t, const Binding* bindings, size_t count) : t_(t) {
        constexpr size_t kInline = sizeof inline_ / sizeof inline_[0];
        if (t.holes_.size() > kInline) heap_.resize(t.holes_.size());
        values_ = heap_.empty() ? inline_ : heap_.data();
        for (size_t h = 0; h < t.holes_.size(); ++h)
            values_[h] = lookup(t.holes_[h].name, bindings, count);
    }

    // Appends the expansion of `group`'s contents to `out`.
    void fill(const Piece& group, TokenStream& out) const {
        size_t size = group.tokens_inside;
        for (int hole : group.holes_inside) size += size_of(values_[hole]);
        reserve_more(out, size);
        for (const Piece& piece : group.inside) {
            if (piece.hole >= 0) {
                splice(piece.hole, out);
            } else if (piece.token.is_group()) {
                // `out` has room, so its last element stays put while the
                // group's own stream fills.
                out.push_back(piece.token);
                fill(piece, out.back().stream);
            } else {
                out.push_back(piece.token);
            }
        }
    }

private:
    // Null when `name` is unbound.
    static const Value* lookup(const String& name, const Binding* bindings, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (bindings[i].name == name) return &bindings[i].value;
        }
        return nullptr;
    }

    static size_t size_of(const Value* value) {
        if (!value) return 0;
        return value->token ? 1 : value->stream->size();
    }

    void splice(int hole, TokenStream& out) const {
        if (!values_[hole]) {
            append(out, internal_error("unbound template hole $" + t_.holes_[hole].name));
            return;
        }
        const Value& value = *values_[hole];
        if (value.moved) {
            append(out, internal_error("template value $" + t_.holes_[hole].name +
                                       " used after it was moved"));
            return;
        }
        if (value.token) {
            out.push_back(*value.token);
        } else if (value.movable && t_.holes_[hole].uses == 1) {
            value.moved = true;
            TokenStream& from = *value.movable;
            out.append_moved(from.begin(), from.end());
            from.clear();
        } else {
            out.append(value.stream->begin(), value.stream->end());
        }
    }

    const Template& t_;
    const Value* inline_[16] = {};
    Vec<const Value*> heap_;
    const Value** values_ = nullptr;
};

Template::Template(Str text) { build(lex_fixed(text), root_); }

// `$` followed by an identifier becomes a hole. Template text is ours and
// shallow, so plain recursion is fine here.
void Template::build(TokenStream tokens, Piece& into) {
    into.inside.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        TokenTree& tt = tokens[i];
        Piece piece;
        if (tt.is_punct('$') && i + 1 < tokens.size() && tokens[i + 1].is_ident()) {
            // The lexer made the punctuation before `$` joint with it; the
            // spliced value is not part of that operator (`<$T` must not
            // become `<<` when T starts with `<`). A lifetime's `'` stays.
            if (!into.inside.empty()) {
                TokenTree& before = into.inside.back().token;
                if (into.inside.back().hole < 0 && before.is_punct() && !before.is_punct('\'')) {
                    before.spacing = Spacing::Alone;
                }
            }
            Str name = tokens[++i].text;
            size_t found = 0;
            while (found < holes_.size() && holes_[found].name != name) ++found;
            if (found == holes_.size()) holes_.push_back(Hole{String(name)});
            ++holes_[found].uses;
            piece.hole = static_cast<int>(found);
            into.holes_inside.push_back(piece.hole);
        } else {
            TokenStream inside = kestrow::move(tt.stream);
            tt.stream.clear();
            piece.token = kestrow::move(tt);
            if (piece.token.is_group()) build(kestrow::move(inside), piece);
            ++into.tokens_inside;
        }
        into.inside.push_back(kestrow::move(piece));
    }
}

TokenStream Template::expand(const Binding* bindings, size_t count) const {
    TokenStream out;
    expand_into(out, bindings, count);
    return out;
}

void Template::expand_into(TokenStream& out, const Binding* bindings, size_t count) const {
    Expansion(*this, bindings, count).fill(root_, out);
}

}  // namespace kestrow
