#include "cli/layout.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/literal.h"

namespace kestrow::cli {

namespace {

constexpr std::size_t kInlineBraceWidth = 60;

bool is_prefix_keyword(const TokenTree& t) {
    // Words that name things and so behave like any other name before `(`,
    // `<` or an operator.
    return t.is_ident("self") || t.is_ident("Self") || t.is_ident("super") || t.is_ident("crate");
}

bool is_name(const TokenTree& t) {
    return t.is_ident() && (!is_keyword(t.text) || is_prefix_keyword(t));
}

// CamelCase or a one-letter type parameter: a `<` after it opens generics.
bool looks_like_type(const TokenTree& t) {
    if (!t.is_ident()) return false;
    const Str name = t.ident_name();
    if (name.empty() || !std::isupper(static_cast<unsigned char>(name[0]))) return false;
    if (name.size() == 1) return true;
    for (char c : name) {
        if (std::islower(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// A token that ends an operand: a binary operator may follow it.
bool ends_operand(const TokenTree* t) {
    if (t == nullptr) return false;
    if (t->is_literal() || is_name(*t)) return true;
    if (t->is_group(Delimiter::Parenthesis) || t->is_group(Delimiter::Bracket)) return true;
    return t->is_punct('?');
}

bool is_joint(const TokenTree* t) {
    return t != nullptr && t->is_punct() && t->spacing == Spacing::Joint;
}

// Walks one stream, deciding the space before each token.
class Spacer {
public:
    explicit Spacer(const TokenStream& ts) : ts_(ts) {}

    // True when no space goes between ts[i - 1] and ts[i]. Call for every i
    // in order: it tracks which `<` opened generics.
    bool glue(std::size_t i) {
        if (i == 0) {
            // Nothing before: a `<` here opens generics (`<T as Tr>::X`).
            bool open = ts_[0].is_punct('<');
            angles_ += open ? 1 : 0;
            if (ts_[0].is_punct(';')) angles_ = 0;
            last_open_ = open;
            last_close_ = false;
            return true;
        }
        const TokenTree& cur = ts_[i];
        const TokenTree& prev = ts_[i - 1];
        const TokenTree* before = i > 1 ? &ts_[i - 2] : nullptr;
        bool generic_open = false;
        bool generic_close = false;
        bool binder_close = false;
        if (cur.is_punct()) {
            switch (cur.punct) {
                case '<': generic_open = opens_generics(&prev, before); break;
                case '>': generic_close = angles_ > 0 && !is_arrow_tail(&prev); break;
                default: break;
            }
            if (generic_open) {
                ++angles_;
                binders_.push_back(prev.is_ident("impl") || prev.is_ident("for"));
            }
            if (generic_close) {
                --angles_;
                binder_close = !binders_.empty() && binders_.back();
                if (!binders_.empty()) binders_.pop_back();
            }
            if (cur.punct == ';') {
                angles_ = 0;
                binders_.clear();
            }
        }
        bool result;
        if (prev.is_punct()) {
            result = cur.is_punct() ? decide_puncts(cur, prev, before)
                                    : decide_after_punct(cur, prev, before);
        } else if (cur.is_punct()) {
            result = decide_punct(cur, prev, i, generic_open, generic_close);
        } else {
            result = decide_words(cur, prev, before);
        }
        last_open_ = generic_open;
        last_close_ = generic_close;
        last_binder_close_ = binder_close;
        return result;
    }

    int angles() const { return angles_; }

private:
    static bool is_arrow_tail(const TokenTree* prev) {
        return is_joint(prev) && (prev->punct == '-' || prev->punct == '=');
    }

    bool opens_generics(const TokenTree* prev, const TokenTree* before) const {
        if (prev == nullptr || prev->is_punct()) return true;  // `<T as Tr>::X`, `::<T>`
        if (prev->is_ident("impl") || prev->is_ident("for")) return true;
        if (looks_like_type(*prev)) return true;
        // `fn name<T>`, `struct name<T>`
        return before != nullptr && prev->is_ident() &&
               (before->is_ident("fn") || before->is_ident("struct") || before->is_ident("enum") ||
                before->is_ident("union") || before->is_ident("trait") || before->is_ident("type"));
    }

    // The rules are split on which of the pair is punctuation, and kept in
    // the order they apply within each case.

    // Neither is punctuation: only calls and indexing glue, and a lifetime
    // is not called (`&'a [u8]`).
    static bool decide_words(const TokenTree& cur, const TokenTree& prev, const TokenTree* before) {
        if (!is_call_group(cur)) return false;
        if (before != nullptr && before->is_punct('\'')) return false;
        return is_name(prev) || prev.is_ident("fn") || prev.is_ident("pub") || is_call_group(prev);
    }

    // Punctuation pairs that make an operator keep exactly the spacing they
    // have: `- >` and `->` are different tokens to the compiler. The others
    // are spaced as rustfmt spaces them, since rustfmt leaves the lines it
    // cannot fit in its width as they are.
    bool decide_puncts(const TokenTree& cur, const TokenTree& prev, const TokenTree* before) const {
        if (prev.spacing == Spacing::Joint) return true;
        switch (cur.punct) {
            // `&'a`, `<'a`: no operator starts with a quote.
            case '\'': return prev.punct == '&' || prev.punct == '<';
            // `Box<&'a T>`, `*&x`
            case '&': return (prev.punct == '<' && last_open_) || is_unary_star(prev, before);
            // `f::<T>`
            case '<': return prev.punct == ':' && is_joint(before) && before->punct == ':';
            // `<T as Tr>::f`, but `impl<T> ::core::X`.
            case ':': return prev.punct == '>' && last_close_ && !last_binder_close_;
            // `x?;`, `Vec<u8>,`
            case ',':
            case ';': return prev.punct == '?' || (prev.punct == '>' && last_close_);
            // `&*x`, `**x`
            case '*':
                return (prev.punct == '&' && !ends_operand(before)) || is_unary_star(prev, before);
            default: return false;
        }
    }

    static bool is_unary_star(const TokenTree& prev, const TokenTree* before) {
        return prev.punct == '*' && !ends_operand(before);
    }

    // A word, literal or group after punctuation.
    bool decide_after_punct(const TokenTree& cur, const TokenTree& prev,
                            const TokenTree* before) const {
        switch (prev.punct) {
            case '\'': return prev.spacing == Spacing::Joint;  // a lifetime
            case ':': return before != nullptr && is_joint(before) && before->punct == ':';
            case '.': return true;
            case '<': return last_open_;
            case '#': return is_call_group(cur);
            case '>': return last_close_ && is_call_group(cur);
            // Unary operators stick to their operand.
            case '!': return is_call_group(cur) || !ends_operand(before);
            case '&':
            case '*':
            case '-': return !ends_operand(before);
            default: return false;
        }
    }

    static bool is_call_group(const TokenTree& t) {
        return t.is_group(Delimiter::Parenthesis) || t.is_group(Delimiter::Bracket);
    }

    // Punctuation after a word, literal or group.
    bool decide_punct(const TokenTree& cur, const TokenTree& prev, std::size_t i, bool generic_open,
                      bool generic_close) const {
        switch (cur.punct) {
            case ',':
            case ';':
            case '?': return true;
            // `a: T`, `a::b`; but `return ::core::x`, `impl ::core::X`: a
            // path after a keyword starts a new term.
            case ':': return cur.spacing != Spacing::Joint || !prev.is_ident() || is_name(prev);
            // `x.0.get()`, but `x.0 .1` and `1. .max(2.)`, which would lex as
            // floats or as `..`.
            case '.':
                return !prev.is_literal() || (!sv(prev.text).ends_with('.') && i + 1 < ts_.size() &&
                                              ts_[i + 1].is_ident());
            case '!':
                return is_name(prev) && i + 1 < ts_.size() &&
                       ts_[i + 1].is_group();  // a macro call
            default:
                if (generic_open)
                    return is_name(prev) || prev.is_ident("impl") || prev.is_ident("for");
                return generic_close;
        }
    }

    const TokenStream& ts_;
    int angles_ = 0;
    std::vector<bool> binders_;  // per open `<`: whether it follows `impl` or `for`
    bool last_open_ = false;
    bool last_close_ = false;
    bool last_binder_close_ = false;
};

std::string_view leaf_text(const TokenTree& t) {
    if (t.is_punct()) return std::string_view(&t.punct, 1);
    return sv(t.text);
}

void write_leaf(const TokenTree& t, std::string& out) {
    if (t.is_punct()) {
        out += t.punct;
    } else {
        out += sv(t.text);
    }
}

bool is_attribute_body(const TokenStream& ts, std::size_t i) {
    if (!ts[i].is_group(Delimiter::Bracket) || i == 0) return false;
    if (ts[i - 1].is_punct('#')) return true;
    return i >= 2 && ts[i - 1].is_punct('!') && ts[i - 2].is_punct('#');
}

// The text of `#[doc = "..."]` (or `#![doc = ...]`) at ts[i], when it can
// be written as the `///` (`//!`) comment it stands for: one line, and a
// literal whose value is its text.
std::optional<std::string> doc_comment_at(const TokenStream& ts, std::size_t i) {
    bool inner = i + 1 < ts.size() && ts[i + 1].is_punct('!');
    std::size_t group = i + (inner ? 2 : 1);
    if (!ts[i].is_punct('#') || group >= ts.size() || !ts[group].is_group(Delimiter::Bracket))
        return std::nullopt;
    const TokenStream& attr = ts[group].stream;
    if (attr.size() != 3 || !attr[0].is_ident("doc") || !attr[1].is_punct('=') ||
        !attr[2].is_literal()) {
        return std::nullopt;
    }
    const std::string text = to_std(attr[2].text);
    bool plain = text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
                 text.find('\\') == std::string::npos;
    bool raw = text.rfind("r\"", 0) == 0 || text.rfind("r#", 0) == 0;
    if (!plain && !raw) return std::nullopt;
    std::string value = to_std(string_literal_value(text));
    // Line breaks end a comment, and trailing blanks are trimmed from lines.
    if (value.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    if (!value.empty() && (value.back() == ' ' || value.back() == '\t')) return std::nullopt;
    // `////` is an ordinary comment.
    if (!inner && !value.empty() && value.front() == '/') return std::nullopt;
    return (inner ? "//!" : "///") + value;
}

// Everything on one line.
void write_inline(const TokenStream& ts, std::string& out);

void write_group_inline(const TokenTree& group, std::string& out) {
    switch (group.delimiter) {
        case Delimiter::Parenthesis:
            out += '(';
            write_inline(group.stream, out);
            out += ')';
            return;
        case Delimiter::Bracket:
            out += '[';
            write_inline(group.stream, out);
            out += ']';
            return;
        case Delimiter::Brace:
            if (group.stream.empty()) {
                out += "{}";
                return;
            }
            out += "{ ";
            write_inline(group.stream, out);
            out += " }";
            return;
        case Delimiter::None: write_inline(group.stream, out); return;
    }
}

void write_inline(const TokenStream& ts, std::string& out) {
    Spacer spacer(ts);
    for (std::size_t i = 0; i < ts.size(); ++i) {
        if (!spacer.glue(i)) out += ' ';
        if (ts[i].is_group()) {
            write_group_inline(ts[i], out);
        } else {
            write_leaf(ts[i], out);
        }
    }
}

// The printed width of `t`, counted up to `limit` at most.
std::size_t width_of(const TokenTree& t, std::size_t limit) {
    if (!t.is_group()) return leaf_text(t).size() + 1;
    std::size_t width = 4;
    for (const TokenTree& inner : t.stream) {
        if (width > limit) break;
        width += width_of(inner, limit - width);
    }
    return width;
}

bool holds_brace(const TokenTree& t) {
    for (const TokenTree& inner : t.stream) {
        if (inner.is_group(Delimiter::Brace) || (inner.is_group() && holds_brace(inner)))
            return true;
    }
    return false;
}

// Whether a brace group may go on one line: no statements, list entries,
// attributes or further braces inside, and not plainly too wide. Its
// printed text must still be short enough.
bool may_fit_inline(const TokenTree& group) {
    std::size_t width = 0;
    for (const TokenTree& t : group.stream) {
        if (t.is_punct(';') || t.is_punct(',') || t.is_punct('#') || t.is_group(Delimiter::Brace))
            return false;
        if (t.is_group() && holds_brace(t)) return false;
        width += width_of(t, kInlineBraceWidth);
        if (width > kInlineBraceWidth) return false;
    }
    return true;
}

class Block {
public:
    // Room for the usual text of `tokens` top-level trees, most of them
    // items, so that the text rarely grows by copying.
    explicit Block(std::size_t tokens) { out_.reserve(tokens * 64); }

    std::string take() {
        end_line();
        while (!out_.empty() && out_.back() == '\n') out_.pop_back();
        return std::move(out_);
    }

    // `nested`: inside a brace group, where commas end lines.
    void write(const TokenStream& ts, bool nested) {
        Spacer spacer(ts);
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const TokenTree& t = ts[i];
            if (line_start_) {
                if (auto doc = doc_comment_at(ts, i)) {
                    begin_line();
                    out_ += *doc;
                    end_line();
                    std::size_t last = i + (ts[i + 1].is_punct('!') ? 2 : 1);
                    for (; i < last; ++i) spacer.glue(i);
                    spacer.glue(i);
                    continue;
                }
            }
            bool glued = spacer.glue(i);
            if (!line_start_ && !glued) out_ += ' ';
            if (t.is_group(Delimiter::Brace)) {
                write_brace(t);
                if (ends_line_after_brace(ts, i)) end_line();
                continue;
            }
            begin_line();
            if (t.is_group()) {
                write_group_inline(t, out_);
            } else {
                write_leaf(t, out_);
            }
            if (t.is_punct(';')) end_line();
            if (t.is_punct(',') && nested && spacer.angles() == 0) end_line();
            if (is_attribute_body(ts, i)) end_line();
        }
    }

private:
    static bool ends_line_after_brace(const TokenStream& ts, std::size_t i) {
        if (i + 1 >= ts.size()) return true;
        const TokenTree& next = ts[i + 1];
        if (next.is_punct(',') || next.is_punct(';') || next.is_punct('.') || next.is_punct('?'))
            return false;
        return !(next.is_ident("else") || next.is_ident("as"));
    }

    void write_brace(const TokenTree& group) {
        begin_line();
        if (may_fit_inline(group)) {
            // Printed in place, and taken back when too long.
            std::size_t start = out_.size();
            write_group_inline(group, out_);
            if (out_.size() - start <= kInlineBraceWidth) return;
            out_.resize(start);
        }
        out_ += '{';
        end_line();
        ++indent_;
        write(group.stream, true);
        end_line();
        --indent_;
        begin_line();
        out_ += '}';
    }

    void begin_line() {
        if (!line_start_) return;
        out_.append(static_cast<std::size_t>(indent_) * 4, ' ');
        line_start_ = false;
    }

    void end_line() {
        if (line_start_) return;
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        out_ += '\n';
        line_start_ = true;
    }

    std::string out_;
    int indent_ = 0;
    bool line_start_ = true;
};

}  // namespace

std::string layout(const TokenStream& tokens) {
    Block block(tokens.size());
    block.write(tokens, false);
    return block.take();
}

}  // namespace kestrow::cli
