#include "syntax/template.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "syntax/error.h"
#include "syntax/lexer.h"

namespace kestrow {

namespace {

// Room for `more` tokens after the end of `out`, growing geometrically so
// that appending expansion after expansion stays linear.
void reserve_more(TokenStream& out, std::size_t more) {
    std::size_t needed = out.size() + more;
    if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
}

}  // namespace

// The values bound to a template's holes, looked up once per expansion.
class Template::Expansion {
public:
    Expansion(const Template& t, Bindings bindings) : t_(t) {
        if (t.holes_.size() > inline_.size()) heap_.resize(t.holes_.size());
        values_ = heap_.empty() ? inline_.data() : heap_.data();
        for (std::size_t h = 0; h < t.holes_.size(); ++h) values_[h] = &lookup(t.holes_[h].name, bindings);
    }

    // Appends the expansion of `group`'s contents to `out`.
    void fill(const Piece& group, TokenStream& out) const {
        std::size_t size = group.tokens_inside;
        for (int hole : group.holes_inside) size += size_of(*values_[hole]);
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
    static const Value& lookup(const std::string& name, Bindings bindings) {
        for (const auto& [key, value] : bindings) {
            if (key == name) return value;
        }
        internal_error("unbound template hole $" + name);
    }

    static std::size_t size_of(const Value& value) { return value.token ? 1 : value.stream->size(); }

    void splice(int hole, TokenStream& out) const {
        const Value& value = *values_[hole];
        if (value.moved) internal_error("template value $" + t_.holes_[hole].name + " used after it was moved");
        if (value.token) {
            out.push_back(*value.token);
        } else if (value.movable && t_.holes_[hole].uses == 1) {
            value.moved = true;
            TokenStream& from = *value.movable;
            out.insert(out.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
            from.clear();
        } else {
            out.insert(out.end(), value.stream->begin(), value.stream->end());
        }
    }

    const Template& t_;
    std::array<const Value*, 16> inline_{};
    std::vector<const Value*> heap_;
    const Value** values_ = nullptr;
};

Template::Template(std::string_view text) { build(lex_fixed(text), root_); }

// `$` followed by an identifier becomes a hole. Template text is ours and
// shallow, so plain recursion is fine here.
void Template::build(TokenStream tokens, Piece& into) {
    into.inside.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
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
            std::string_view name = tokens[++i].text;
            auto found = std::find_if(holes_.begin(), holes_.end(), [&](const Hole& h) { return h.name == name; });
            if (found == holes_.end()) found = holes_.insert(holes_.end(), Hole{std::string(name)});
            ++found->uses;
            piece.hole = static_cast<int>(found - holes_.begin());
            into.holes_inside.push_back(piece.hole);
        } else {
            TokenStream inside = std::move(tt.stream);
            tt.stream.clear();
            piece.token = std::move(tt);
            if (piece.token.is_group()) build(std::move(inside), piece);
            ++into.tokens_inside;
        }
        into.inside.push_back(std::move(piece));
    }
}

TokenStream Template::expand(Bindings bindings) const {
    TokenStream out;
    expand_into(out, bindings);
    return out;
}

void Template::expand_into(TokenStream& out, Bindings bindings) const { Expansion(*this, bindings).fill(root_, out); }

}  // namespace kestrow
