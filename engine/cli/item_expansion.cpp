/*
 * Expands an annotated item by running its macros on copies of its tokens. expand_item takes one
 * of two paths: the first attribute macro's output replaces the item and goes through
 * expand_stream, which calls expand_item again one level deeper, while derives are handled
 * together by expand_derives and their output is not expanded again. Both paths run macros through
 * invoke, which adds every error to the shared failures_ list. An absent result tells the caller
 * to keep the item's original tokens.
 */
#include "cli/item_expansion.h"

#include <exception>

#include "cli/annotated_items.h"
#include "syntax/error.h"

namespace kestrow::cli {

namespace {

bool is_derive(MacroKind kind) {
    return kind == MacroKind::DeriveULE || kind == MacroKind::DeriveVarULE;
}

// Token ids of 0 are tokens the engine made; they stand for the call site
// of whatever produced them.
SpanRange or_outer(SpanRange range, SpanRange outer) {
    // The two ends are replaced separately: {0, 9} inside an outer {4, 6} becomes {4, 9}.
    if (range.first == kCallSite) range.first = outer.first;
    if (range.last == kCallSite) range.last = outer.last;
    return range;
}

TokenStream copy_range(const TokenStream& stream, std::size_t begin, std::size_t end) {
    return TokenStream(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                       stream.begin() + static_cast<std::ptrdiff_t>(end));
}

// The derive list with our entries dropped; empty when nothing else is left.
TokenStream kept_entries(const TokenStream& list, const MacroAttribute& attr) {
    TokenStream kept;
    for (const DeriveEntry& entry : attr.entries) {
        if (entry.ours) continue;
        // Commas are written anew, not copied, so dropping the middle entry of `A, B, C` gives `A,
        // C`, and dropping the first leaves no leading comma.
        if (!kept.empty()) kept.push_back(TokenTree::punct_token(','));
        for (std::size_t i = entry.begin; i < entry.end; ++i) kept.push_back(list[i]);
    }
    return kept;
}

const MacroAttribute* first_attribute_macro(const std::vector<MacroAttribute>& attrs) {
    for (const MacroAttribute& attr : attrs) {
        if (attr.role == MacroAttribute::Role::Attribute) return &attr;
    }
    return nullptr;
}

}  // namespace

TokenStream without_our_derives(const TokenStream& stream, const ItemRange& range,
                                const std::vector<MacroAttribute>& attrs) {
    TokenStream out;
    // `next` is the first token not yet copied or dropped. It only moves forward, so `attrs` must
    // be in token order.
    std::size_t next = range.begin;
    for (const MacroAttribute& attr : attrs) {
        if (attr.role != MacroAttribute::Role::Derive) continue;
        for (; next < attr.index; ++next) out.push_back(stream[next]);
        const TokenTree& bracket = stream[attr.index + 1];
        TokenStream kept = kept_entries(bracket.stream[attr.list].stream, attr);
        if (!kept.empty()) {
            out.push_back(stream[attr.index]);
            // The bracket is copied whole and only its list replaced, so its other tokens and its
            // spans are kept.
            TokenTree rebuilt = bracket;
            rebuilt.stream[attr.list].stream = std::move(kept);
            out.push_back(std::move(rebuilt));
        }
        // An attribute is two tokens, `#` and its bracket group; both are passed over whether or
        // not a rebuilt one was written.
        next = attr.index + 2;
    }
    for (; next < range.end; ++next) out.push_back(stream[next]);
    return out;
}

TokenStream without_derives(const TokenStream& stream, const ItemRange& range) {
    TokenStream out;
    std::size_t next = range.begin;
    for (std::size_t index : range.attrs) {
        // Derives of other crates are dropped here too, unlike in without_our_derives, because
        // this copy is only what a macro gets to read.
        if (!is_derive_attribute(stream, index)) continue;
        for (; next < index; ++next) out.push_back(stream[next]);
        next = index + 2;
    }
    for (; next < range.end; ++next) out.push_back(stream[next]);
    return out;
}

std::optional<TokenStream> Expansion::invoke(MacroKind kind, const TokenStream& argument,
                                             const TokenStream& item, SpanRange call_site) {
    TokenStream output;
    // The compiler reports a macro that panics as a failure of that macro
    // call: an engine's internal error (a value in its output), or an
    // exception thrown by an expander of the tool's own.
    std::string thrown;
    try {
        output = expander_(kind, argument, item);
        // Checked before compile errors, so output holding an internal error is thrown away and
        // reported once, as a panic.
        if (auto failure = find_internal_error(output)) thrown = to_std(failure->message);
    } catch (const std::exception& e) {
        thrown = e.what();
    } catch (...) {
        thrown = "unknown exception";
    }
    if (!thrown.empty()) {
        failures_.push_back(
            {is_derive(kind) ? "proc-macro derive panicked" : "custom attribute panicked",
             call_site, call_site, "message: " + thrown});
        return std::nullopt;
    }
    // Compile errors do not discard the output: it is still returned and takes its place in the
    // result, and one call may add several failures.
    for (Error& error : find_compile_errors(output)) {
        failures_.push_back({to_std(error.message), error.span, call_site, ""});
    }
    return output;
}

Expansion::Derived Expansion::expand_derives(const TokenStream& stream, const ItemRange& range,
                                             const std::vector<MacroAttribute>& attrs,
                                             SpanRange outer) {
    Derived derived;
    derived.item = without_our_derives(stream, range, attrs);
    // Built once from the original tokens and given to every derive, so no derive sees another's
    // output.
    TokenStream input = without_derives(stream, range);
    for (const MacroAttribute& attr : attrs) {
        if (attr.role != MacroAttribute::Role::Derive) continue;
        const TokenStream& list = stream[attr.index + 1].stream[attr.list].stream;
        for (const DeriveEntry& entry : attr.entries) {
            if (!entry.ours) continue;
            // An entry must hold at least one token, or `end - 1` would fall outside it.
            SpanRange call_site{list[entry.begin].first_span(), list[entry.end - 1].last_span()};
            // A derive that panics adds no output, but the later ones still run and its entry is
            // still gone from the item.
            if (auto output = invoke(*entry.ours, {}, input, or_outer(call_site, outer))) {
                append(derived.output, std::move(*output));
            }
        }
    }
    return derived;
}

std::optional<TokenStream> Expansion::expand_item(const TokenStream& stream, const ItemRange& range,
                                                  SpanRange outer, int depth) {
    // Depth starts at 0, so levels 0 to 8 expand; an annotated item at level 9 stays as written
    // and no failure is recorded.
    if (depth > kMaxDepth) return std::nullopt;
    std::vector<MacroAttribute> attrs = find_macro_attributes(stream, range);
    if (attrs.empty()) return std::nullopt;

    // Attribute macros go before derives. Any other macros of ours on the item stay in the tokens
    // handed over, and run only if the output still carries them.
    if (const MacroAttribute* attr = first_attribute_macro(attrs)) {
        TokenStream item = copy_range(stream, range.begin, attr->index);
        append(item, copy_range(stream, attr->index + 2, range.end));
        SpanRange call_site{stream[attr->index].span, stream[attr->index + 1].last_span()};
        // Resolved before the call, so that items nested in the output inherit real token ids and
        // not the call-site marker.
        call_site = or_outer(call_site, outer);
        auto output = invoke(attr->kind, attr->argument, item, call_site);
        // After a panic the whole item stays as written, and its derives are not run either.
        if (!output) return std::nullopt;
        return expand_stream(std::move(*output), call_site, depth + 1);
    }

    if (!range.is_adt()) return std::nullopt;
    Derived derived = expand_derives(stream, range, attrs, outer);
    append(derived.item, std::move(derived.output));
    return std::move(derived.item);
}

TokenStream Expansion::expand_stream(TokenStream body, SpanRange outer, int depth) {
    std::vector<ItemRange> items = split_items(body);
    bool anything = false;
    for (const ItemRange& item : items) {
        if (module_body(body, item) != nullptr || is_annotated(body, item)) {
            anything = true;
            break;
        }
    }
    // Most outputs hold nothing to expand again.
    if (!anything) return body;

    TokenStream out;
    for (const ItemRange& item : items) {
        if (const TokenTree* inner = module_body(body, item)) {
            // The module's brace group is its last token, so this copies everything before it:
            // attributes, visibility, keyword and name.
            append(out, copy_range(body, item.begin, item.end - 1));
            TokenTree group = *inner;
            // The depth is unchanged because a nested module is not another round of expansion;
            // only macro output raises it.
            group.stream = expand_stream(std::move(group.stream), outer, depth);
            out.push_back(std::move(group));
            continue;
        }
        std::optional<TokenStream> expanded;
        if (is_annotated(body, item)) expanded = expand_item(body, item, outer, depth);
        // An item that is not annotated, or whose expansion gave nothing, is copied through
        // unchanged, so no input is lost.
        append(out, expanded ? std::move(*expanded) : copy_range(body, item.begin, item.end));
    }
    return out;
}

}  // namespace kestrow::cli
