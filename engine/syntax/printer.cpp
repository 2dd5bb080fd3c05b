#include "syntax/printer.h"

#include <vector>

namespace kestrow {

namespace {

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
        std::vector<Frame> stack{{begin, end, Delimiter::None}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.end) {
                if (char c = close_char(frame.delimiter)) {
                    out_ += c;
                    space_ = true;
                }
                stack.pop_back();
                continue;
            }
            const TokenTree& tt = *frame.next++;
            if (tt.is_group()) {
                if (char c = open_char(tt.delimiter)) {
                    separate();
                    out_ += c;
                    space_ = false;
                }
                const TokenTree* data = tt.stream.data();
                stack.push_back({data, data + tt.stream.size(), tt.delimiter});
                continue;
            }
            separate();
            if (tt.is_punct()) {
                out_ += tt.punct;
                space_ = tt.spacing == Spacing::Alone;
            } else {
                out_ += tt.text;
                space_ = true;
            }
        }
    }

    std::string take() { return std::move(out_); }

private:
    void separate() {
        if (space_ && !out_.empty()) out_ += ' ';
    }

    std::string out_;
    bool space_ = false;
};

}  // namespace

std::string to_string(const TokenStream& tokens) {
    Printer printer;
    printer.print(tokens.data(), tokens.data() + tokens.size());
    return printer.take();
}

std::string to_string(const TokenTree& token) {
    Printer printer;
    printer.print(&token, &token + 1);
    return printer.take();
}

}  // namespace kestrow
