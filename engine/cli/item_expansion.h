// Expanding one annotated item the way the compiler does, on tokens: the
// first attribute macro of ours runs on the item without that attribute and
// its output replaces the item (and is expanded again, so that derives of
// ours on the items it writes run too); an item with derives only is kept,
// minus our entries in its derive lists, and every derive's output follows
// it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/item_split.h"
#include "cli/macro_attributes.h"
#include "cli/std_bridge.h"
#include "lib/entry.h"
#include "syntax/token.h"

namespace kestrow::cli {

// Runs one macro: kestrow::expand in the tool, something smaller in tests.
using Expander =
    std::function<TokenStream(MacroKind, const TokenStream& argument, const TokenStream& item)>;

// One error to report: a compile error in a macro's output, or a macro that
// threw.
struct Failure {
    std::string message;
    SpanRange span;       // input token ids; an id of 0 means the call site
    SpanRange call_site;  // the macro use that failed: its attribute, or its derive entry
    std::string help;     // a `= help:` note, or empty
};

class Expansion {
public:
    explicit Expansion(Expander expander) : expander_(std::move(expander)) {}

    // Outputs of expansions that are expanded again stop here; ours never
    // nest this deep.
    static constexpr int kMaxDepth = 8;

    // The replacement of the item [range) of `stream`, or nothing when it is
    // to stay as written (no macro of ours, or the macro threw). `outer` is
    // the call site of the expansion whose output holds the item.
    std::optional<TokenStream> expand_item(const TokenStream& stream, const ItemRange& range,
                                           SpanRange outer = {}, int depth = 0);

    // The derive path alone: the item without our derive entries, and the
    // derives' outputs in order. Each derive is given the item without any
    // derive attribute, as the compiler gives it.
    struct Derived {
        TokenStream item;
        TokenStream output;
    };
    Derived expand_derives(const TokenStream& stream, const ItemRange& range,
                           const std::vector<MacroAttribute>& attrs, SpanRange outer = {});

    // Every annotated item of a module body (inline modules included),
    // expanded.
    TokenStream expand_stream(TokenStream body, SpanRange outer, int depth);

    const std::vector<Failure>& failures() const { return failures_; }

private:
    std::optional<TokenStream> invoke(MacroKind kind, const TokenStream& argument,
                                      const TokenStream& item, SpanRange call_site);

    Expander expander_;
    std::vector<Failure> failures_;
};

// A copy of the item [range) of `stream` without its derive attributes.
TokenStream without_derives(const TokenStream& stream, const ItemRange& range);

// A copy of the item [range) of `stream` in which our entries are gone from
// its derive lists, and a derive list left empty is gone altogether.
TokenStream without_our_derives(const TokenStream& stream, const ItemRange& range,
                                const std::vector<MacroAttribute>& attrs);

}  // namespace kestrow::cli
