/*
 * Writes token trees back out as Rust source text, with the spacing decided token by token. The
 * walk over the trees emits delimiters and token text, and before each opening delimiter or token
 * it compares what was printed last with what comes next to choose between a space and none. That
 * state carries across group boundaries, so `f(x)` prints as `f (x)`.
 */
#include "syntax/printer.h"

#include "base/vec.h"

namespace kestrow {

namespace {

// Zero stands for an invisible delimiter, and callers test for it to print nothing.
char open_char(Delimiter d) {
    switch (d) {
        case Delimiter::Parenthesis: return '(';
        case Delimiter::Brace: return '{';
        case Delimiter::Bracket: return '[';
        case Delimiter::None: break;
    }
    return 0;
}

char close_char(Delimiter d) {
    switch (d) {
        case Delimiter::Parenthesis: return ')';
        case Delimiter::Brace: return '}';
        case Delimiter::Bracket: return ']';
        case Delimiter::None: break;
    }
    return 0;
}

// Walks the trees with an explicit stack, so that no depth of nesting can
// exhaust the call stack.
class Printer {
public:
    void print(const TokenTree* begin, const TokenTree* end) {
        struct Frame {
            const TokenTree* next;
            const TokenTree* end;
            Delimiter delimiter;
        };
        Vec<Frame> stack{Frame{begin, end, Delimiter::None}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.end) {
                // No space is asked for before a closing delimiter, so an empty group prints as
                // `()`.
                if (char c = close_char(frame.delimiter)) {
                    out_ += c;
                    prev_ = Prev::Token;
                }
                stack.pop_back();
                continue;
            }
            const TokenTree& tt = *frame.next++;
            if (tt.is_group()) {
                // An invisible group leaves the spacing state alone, so its contents are spaced as
                // if they stood directly in the outer stream.
                if (char c = open_char(tt.delimiter)) {
                    separate(tt);
                    out_ += c;
                    prev_ = Prev::Open;
                }
                const TokenTree* data = tt.stream.data();
                // `frame` may dangle after this push, so it must not be used again in this pass.
                stack.push_back({data, data + tt.stream.size(), tt.delimiter});
                continue;
            }
            separate(tt);
            if (tt.is_punct()) {
                out_ += tt.punct;
                bool joint = tt.spacing == Spacing::Joint;
                // For `a::b` the first colon is joint and the second is not, so the colons stick
                // together and the output is `a :: b`. A joint quote glues to an identifier
                // instead, giving `'a`.
                prev_ = !joint ? Prev::Token : tt.punct == '\'' ? Prev::Quote : Prev::JointPunct;
            } else {
                out_ += tt.text;
                prev_ = Prev::Token;
            }
        }
    }

    // Moves the text out, so it is meant as the last call on a printer.
    String take() { return kestrow::move(out_); }

private:
    // What was printed last decides whether a space goes before `next`: a
    // joint punctuation character glues only to the punctuation after it
    // (`::`, `->`), a joint `'` to its lifetime's name.
    enum class Prev { Nothing, Open, Token, JointPunct, Quote };

    void separate(const TokenTree& next) {
        bool glue = prev_ == Prev::Nothing || prev_ == Prev::Open ||
                    (prev_ == Prev::JointPunct && next.is_punct()) ||
                    (prev_ == Prev::Quote && next.is_ident());
        if (!glue) out_ += ' ';
    }

    String out_;
    Prev prev_ = Prev::Nothing;
};

}  // namespace

String to_string(const TokenStream& tokens) {
    Printer printer;
    printer.print(tokens.data(), tokens.data() + tokens.size());
    return printer.take();
}

String to_string(const TokenTree& token) {
    Printer printer;
    // Treats the single token as a range of length one.
    printer.print(&token, &token + 1);
    return printer.take();
}

}  // namespace kestrow
