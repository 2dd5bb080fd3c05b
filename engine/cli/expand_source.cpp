#include "cli/expand_source.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "cli/annotated_items.h"
#include "cli/diagnostic.h"
#include "cli/layout.h"
#include "cli/macro_attributes.h"
#include "cli/rustfmt.h"
#include "cli/text_edits.h"
#include "lib/entry.h"
#include "syntax/lexer.h"

namespace kestrow::cli {

namespace {

// Below this many annotated items, threads cost more than they save.
constexpr std::size_t kItemsPerThread = 64;

// Printed expansion output going into the text: in place of an item, or
// after it on lines of its own.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool on_new_line = false;
    std::string indent;
    std::string
        text;  // printed at once: a large file's outputs, as tokens, are many times its size
};

// What one annotated item does to the file.
struct ItemWork {
    std::vector<Piece> pieces;
    std::vector<Edit> removals;  // our entries taken out of derive lists
    std::vector<Failure> failures;
};

class FileExpansion {
public:
    FileExpansion(std::string_view source, const ExpandOptions& options)
        : source_(source),
          options_(options),
          expander_(options.expander ? options.expander : Expander(&expand)) {}

    ExpandResult run() {
        ExpandResult result;
        auto lexed = lex(source_, spans_);
        if (!lexed) {
            const Error& error = lexed.error();
            result.diagnostics = render(to_std(error.message), error.span, {}, "");
            result.errors = 1;
            return result;
        }
        std::vector<AnnotatedItem> items = find_annotated_items(lexed.value());
        result.expanded = static_cast<int>(items.size());
        std::vector<ItemWork> work = expand_all(items);

        std::string warning;
        if (options_.formatter) {
            std::vector<std::string> texts;
            for (ItemWork& w : work) {
                for (Piece& piece : w.pieces) texts.push_back(std::move(piece.text));
            }
            warning = format_pieces(texts, options_.formatter);
            std::size_t next_text = 0;
            for (ItemWork& w : work) {
                for (Piece& piece : w.pieces) piece.text = placed(piece, texts[next_text++]);
            }
        }

        std::vector<Edit> edits;
        for (ItemWork& w : work) {
            for (Edit& removal : w.removals) edits.push_back(std::move(removal));
            for (Piece& piece : w.pieces)
                edits.push_back({piece.begin, piece.end, std::move(piece.text)});
            for (const Failure& f : w.failures) {
                result.diagnostics += render(f.message, f.span, f.call_site, f.help);
                ++result.errors;
            }
        }
        result.output = apply_edits(source_, std::move(edits));
        if (!warning.empty()) result.diagnostics += "warning: " + warning + "\n\n";
        return result;
    }

private:
    // Expansions share nothing, so items are spread over threads; the
    // results are merged in source order whatever the schedule.
    std::vector<ItemWork> expand_all(const std::vector<AnnotatedItem>& items) const {
        std::vector<ItemWork> work(items.size());
        std::atomic<std::size_t> next{0};
        auto worker = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < items.size();) {
                work[i] = expand_one(*items[i].stream, items[i].range);
            }
        };
        std::size_t threads =
            options_.threads != 0 ? options_.threads : std::thread::hardware_concurrency();
        threads = std::clamp<std::size_t>(items.size() / kItemsPerThread, 1,
                                          std::max<std::size_t>(threads, 1));
        std::vector<std::thread> pool;
        try {
            for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones there are do the rest.
        }
        worker();
        for (std::thread& t : pool) t.join();
        return work;
    }

    // The piece's text as it goes into the file: indented like the item,
    // and on a line of its own when it follows the item.
    std::string placed(const Piece& piece, std::string_view text) const {
        std::string out;
        if (piece.on_new_line) {
            out += line_break_;
            out += piece.indent;
        }
        out += indent_lines(text, piece.indent, line_break_);
        return out;
    }

    // Without a formatter the pieces are final as laid out, so the workers
    // place them too and the merge only copies.
    Piece piece(std::size_t begin, std::size_t end, bool on_new_line, std::string indent,
                std::string text) const {
        Piece p{begin, end, on_new_line, std::move(indent), std::move(text)};
        if (!options_.formatter) p.text = placed(p, p.text);
        return p;
    }

    std::size_t begin_of(const TokenTree& t) const { return spans_[t.first_span()].begin.offset; }
    std::size_t end_of(const TokenTree& t) const { return spans_[t.last_span()].end.offset; }

    ItemWork expand_one(const TokenStream& stream, const ItemRange& range) const {
        ItemWork work;
        Expansion expansion(expander_);
        std::vector<MacroAttribute> attrs = find_macro_attributes(stream, range);
        std::size_t begin = begin_of(stream[range.begin]);
        std::size_t end = end_of(stream[range.end - 1]);
        std::string indent = indentation_at(source_, begin);

        bool attribute_macro = std::any_of(attrs.begin(), attrs.end(), [](const MacroAttribute& a) {
            return a.role == MacroAttribute::Role::Attribute;
        });
        if (attribute_macro) {
            // The output replaces the item; an item whose macro threw stays.
            if (auto replacement = expansion.expand_item(stream, range)) {
                work.pieces.push_back(piece(begin, end, false, indent, layout(*replacement)));
            }
        } else {
            Expansion::Derived derived = expansion.expand_derives(stream, range, attrs);
            for (const MacroAttribute& attr : attrs)
                remove_our_entries(stream, attr, work.removals);
            if (!derived.output.empty()) {
                std::size_t at = insertion_point(source_, end);
                work.pieces.push_back(piece(at, at, true, indent, layout(derived.output)));
            }
        }
        work.failures = expansion.failures();
        return work;
    }

    // Text edits taking our entries out of a derive list, commas included,
    // or the whole attribute when nothing else is left in it.
    void remove_our_entries(const TokenStream& stream, const MacroAttribute& attr,
                            std::vector<Edit>& out) const {
        if (attr.role != MacroAttribute::Role::Derive) return;
        const TokenStream& list = stream[attr.index + 1].stream[attr.list].stream;
        const std::vector<DeriveEntry>& entries = attr.entries;
        auto kept = [&](std::size_t from) {
            return std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.end(),
                               [](const DeriveEntry& e) { return !e.ours; });
        };
        if (!kept(0)) {
            Range r = removal_range(source_, begin_of(stream[attr.index]),
                                    end_of(stream[attr.index + 1]));
            out.push_back({r.begin, r.end, ""});
            return;
        }
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (!entries[k].ours) continue;
            if (kept(k + 1)) {
                // `ULE, ` up to the next entry.
                out.push_back(
                    {begin_of(list[entries[k].begin]), begin_of(list[entries[k + 1].begin]), ""});
            } else {
                // `, ULE` back to the end of the entry before.
                out.push_back(
                    {end_of(list[entries[k - 1].end - 1]), end_of(list[entries[k].end - 1]), ""});
            }
        }
    }

    std::string render(const std::string& message, SpanRange span, SpanRange call_site,
                       const std::string& help) const {
        SpanId first = span.first != kCallSite ? span.first : call_site.first;
        SpanId last = span.last != kCallSite ? span.last : call_site.last;
        Diagnostic d{message, spans_[first].begin, spans_[last].end, help};
        if (d.end.offset < d.begin.offset) d.end = spans_[first].end;
        return render_diagnostic(source_, options_.file_name, d);
    }

    std::string_view source_;
    const ExpandOptions& options_;
    Expander expander_;
    std::string_view line_break_ = line_break_of(source_);
    SpanTable spans_;
};

}  // namespace

ExpandResult expand_source(std::string_view source, const ExpandOptions& options) {
    return FileExpansion(source, options).run();
}

Formatter rustfmt_formatter() {
    if (!rustfmt_on_path()) return {};
    return [](std::string_view text) {
        RustfmtResult r = run_rustfmt(text);
        return Formatted{std::move(r.text), std::move(r.error)};
    };
}

}  // namespace kestrow::cli
