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
    void fill(const Group& group, TokenStream& out) const {
        size_t size = group.tokens.size();
        for (int hole : group.holes) size += size_of(values_[hole]);
        reserve_more(out, size);
        for (const Step& step : group.steps) {
            switch (step.kind) {
                case Step::Kind::Run: {
                    const TokenTree* first = group.tokens.data() + step.index;
                    out.append(first, first + step.count);
                    break;
                }
                case Step::Kind::Hole: splice(static_cast<int>(step.index), out); break;
                case Step::Kind::Group:
                    // The run before ended with the group's token. `out` has
                    // room, so that token stays put while its stream fills.
                    fill(group.groups[step.index], out.back().stream);
                    break;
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
            out.append_moved(kestrow::move(*value.movable));
        } else {
            append(out, *value.stream);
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
void Template::build(TokenStream tokens, Group& into) {
    into.tokens.reserve(tokens.size());
    bool in_run = false;  // the last step is a run that may go on
    for (size_t i = 0; i < tokens.size(); ++i) {
        TokenTree& tt = tokens[i];
        if (tt.is_punct('$') && i + 1 < tokens.size() && tokens[i + 1].is_ident()) {
            // The lexer made the punctuation before `$` joint with it; the
            // spliced value is not part of that operator (`<$T` must not
            // become `<<` when T starts with `<`). A lifetime's `'` stays.
            if (in_run) {
                TokenTree& before = into.tokens.back();
                if (before.is_punct() && !before.is_punct('\'')) before.spacing = Spacing::Alone;
            }
            Str name = tokens[++i].text;
            uint32_t found = 0;
            while (found < holes_.size() && holes_[found].name != name) ++found;
            if (found == holes_.size()) holes_.push_back(Hole{String(name)});
            ++holes_[found].uses;
            into.holes.push_back(static_cast<int>(found));
            into.steps.push_back(Step{Step::Kind::Hole, found, 0});
            in_run = false;
            continue;
        }
        if (!in_run) {
            into.steps.push_back(
                Step{Step::Kind::Run, static_cast<uint32_t>(into.tokens.size()), 0});
            in_run = true;
        }
        Step& run = into.steps.back();
        TokenStream inside = kestrow::move(tt.stream);
        tt.stream = TokenStream();
        into.tokens.push_back(kestrow::move(tt));
        ++run.count;
        if (into.tokens.back().is_group()) {
            into.steps.push_back(
                Step{Step::Kind::Group, static_cast<uint32_t>(into.groups.size()), 0});
            build(kestrow::move(inside), into.groups.emplace_back());
            in_run = false;
        }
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
