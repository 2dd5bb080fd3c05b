// The `kestrow::` helper attributes. The compiler knows none of them, so
// every one is taken off the item before anything is checked; the checks then
// run on the removed list, and the first failing step wins.
#include "utils/kestrow_attrs.h"

#include "base/move.h"
#include "base/string.h"
#include "syntax/printer.h"
#include "utils/repr_info.h"

namespace kestrow::utils {

namespace {

// Splits the two-segment `kestrow::name` attributes from an item's or a field's list and turns
// them into flags, tokens or an error that points at source. The two entry points, one for items
// and one for fields, first move the helpers into a list of their own and then drain it one name
// at a time. That shrinking list is the state the steps share: what is still in it after the last
// drain is unsupported, so a name must be drained before the leftover check or it would be
// reported as unknown. A longer path such as `kestrow::a::b` is no helper and stays on the item.
bool is_helper(const Attribute& attr) {
    const auto& segments = attr.path.segments;
    return segments.size() == 2 && segments[0].ident.is_ident("kestrow");
}

// The helper's own name: the second segment (only called on helpers).
bool has_name(const Attribute& attr, Str name) {
    return attr.path.segments[1].ident.is_ident(name);
}

// Removes the attributes named `name`, handing each to `take` in order.
template <class Fn>
void take_named(Vec<Attribute>& attrs, Str name, Fn&& take) {
    // Survivors are moved here, so `attrs` holds moved-from entries until it is replaced below.
    // The taken ones die with the old list, so `take` must not keep a reference to its attribute.
    Vec<Attribute> kept;
    for (auto& attr : attrs) {
        if (has_name(attr, name)) {
            take(attr);
        } else {
            kept.push_back(kestrow::move(attr));
        }
    }
    attrs = kestrow::move(kept);
}

// For macro `make_ule`, list `derive` and word `Foo` the text ends in "#[make_ule]:
// #[kestrow::derive(Foo)]".
Error unknown_derive(Str macro, Str list, const String& word, SpanRange span) {
    return Error("Found unknown derive attribute for #[" + String(macro) +
                     "]: #[kestrow::" + String(list) + "(" + word + ")]",
                 span);
}

// The edit distance of two short words (insertions, deletions, changes).
size_t edit_distance(Str a, Str b) {
    constexpr size_t kMax = 32;
    // The row needs `b.size() + 1` cells, so 31 characters is the longest word that fits. A longer
    // one gets 32, which is too far to be suggested.
    if (a.size() >= kMax || b.size() >= kMax) return kMax;
    size_t row[kMax];
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // One row is reused for the whole table: `diagonal` saves the cell up and to the left
        // before it is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t changed = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            // `above` is still the previous row and `row[j - 1]` already the current one. For "ab"
            // against "b" the last cell goes 1, 1, 1: one deletion.
            row[j] = kestrow::min(kestrow::min(above, row[j - 1]) + 1, changed);
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "Found unknown or duplicate attribute", with the accepted names and the one
// nearest to what was written, when one is near.
Error unknown_helper(Str macro, const Attribute& attr, const Str* accepted, size_t count) {
    String message = "Found unknown or duplicate attribute for #[" + String(macro) + "]";
    const Str written =
        attr.path.segments.size() == 2 ? attr.path.segments[1].ident.ident_name() : Str();
    Optional<Str> nearest;
    size_t best = 3;  // farther than two edits is another word
    for (size_t i = 0; i < count; ++i) {
        const size_t d = edit_distance(written, accepted[i]);
        // The strict comparison keeps the earlier name on a tie. `derve` is one edit from
        // `derive`, so that is suggested.
        if (d < best) {
            best = d;
            nearest = accepted[i];
        }
    }
    if (nearest) {
        message += "\n= help: did you mean `#[kestrow::";
        message += *nearest;
        message += "(..)]`?";
    }
    message += "\n= note: the attributes of #[" + String(macro) + "] are ";
    for (size_t i = 0; i < count; ++i) {
        // Three names read "a, b and c", two read "a and b".
        if (i != 0) message += i + 1 == count ? " and " : ", ";
        message += "`#[kestrow::";
        message += accepted[i];
        message += "(..)]`";
    }
    return Error(kestrow::move(message), attr.span());
}

}  // namespace

Vec<Attribute> extract_kestrow_attributes(Vec<Attribute>& attrs) {
    Vec<Attribute> helpers;
    Vec<Attribute> kept;
    for (auto& attr : attrs) {
        if (is_helper(attr)) {
            helpers.push_back(kestrow::move(attr));
        } else {
            kept.push_back(kestrow::move(attr));
        }
    }
    attrs = kestrow::move(kept);
    return helpers;
}

// Every entry of `attrs` must have a two-segment path, since the name test reads the second
// segment unchecked. The words of repeated attributes are joined, so `derive(Debug)` and
// `derive(Hash)` act like `derive(Debug, Hash)`.
Result<Vec<TokenTree>> extract_parenthetical_kestrow_attrs(Vec<Attribute>& attrs, Str name) {
    Vec<TokenTree> idents;
    Vec<Error> errors;  // the last one is reported
    take_named(attrs, name, [&](const Attribute& attr) {
        auto list = IdentListAttribute::parse(attr);
        if (list) {
            append(idents, kestrow::move(list->idents));
        } else {
            errors.push_back(Error("#[kestrow::" + String(name) +
                                       "(..)] takes in a comma separated list of identifiers",
                                   attr.span()));
        }
    });
    // The matching attributes are gone from `attrs` even when this fails.
    if (!errors.empty()) return errors.back();
    return idents;
}

Result<Optional<TokenStream>> extract_single_tt_attr(Vec<Attribute>& attrs, Str name) {
    Optional<TokenStream> value;
    Vec<Error> errors;  // the last one is reported
    take_named(attrs, name, [&](const Attribute& attr) {
        // Tested before the shape, so a second attribute is reported as a repeat even if it is
        // malformed too.
        if (value) {
            errors.push_back(
                Error("Can only specify a single VarKestRowFormat via #[kestrow::format(..)]",
                      attr.span()));
        } else if (attr.args == Attribute::Args::Delimited &&
                   attr.args_delimiter == Delimiter::Parenthesis) {
            // The tokens are kept as written, without being read as identifiers.
            value = attr.args_tokens;
        } else {
            errors.push_back(Error("#[kestrow::" + String(name) +
                                       "(..)] takes in a comma separated list of identifiers",
                                   attr.span()));
        }
    });
    // A malformed attribute fails the call even if a well-formed one was also found.
    if (!errors.empty()) return errors.back();
    return value;
}

Result<Optional<TokenTree>> extract_field_attributes(Vec<Attribute>& attrs) {
    auto helpers = extract_kestrow_attributes(attrs);
    auto varule = extract_parenthetical_kestrow_attrs(helpers, "varule");
    if (!varule) return varule.error();
    // This counts identifiers, not attributes: `varule(A, B)` fails just like `varule(A)` beside
    // `varule(B)`, and the error points at the second identifier.
    if (varule->size() > 1) {
        return Error("Found multiple #[kestrow::varule()] on one field",
                     SpanRange::of((*varule)[1]));
    }
    if (!helpers.empty()) {
        return Error(
            "Found unusable #[kestrow::] attrs on field, only #[kestrow::varule()] supported",
            helpers.front().span());
    }
    if (varule->empty()) return Optional<TokenTree>();
    return Optional<TokenTree>(varule->front());
}

Result<KestRowAttrs> extract_attributes_common(Vec<Attribute>& attrs, SpanRange item_span,
                                               bool is_make_varule) {
    // From here on the item's own list is already stripped, whichever error is returned.
    auto helpers = extract_kestrow_attributes(attrs);
    auto derives = extract_parenthetical_kestrow_attrs(helpers, "derive");
    if (!derives) return derives.error();
    auto skips = extract_parenthetical_kestrow_attrs(helpers, "skip_derive");
    if (!skips) return skips.error();
    // Drained for make_ule too, so that a `format` there gets its own error further down instead
    // of the unknown-helper one.
    auto format = extract_single_tt_attr(helpers, "format");
    if (!format) return format.error();

    const Str macro = is_make_varule ? "make_varule" : "make_ule";
    // Only the first leftover is reported, in the order written.
    if (!helpers.empty()) {
        static const Str kMakeUle[] = {"derive", "skip_derive"};
        static const Str kMakeVarule[] = {"derive", "skip_derive", "format"};
        return is_make_varule ? unknown_helper(macro, helpers.front(), kMakeVarule, 3)
                              : unknown_helper(macro, helpers.front(), kMakeUle, 2);
    }

    KestRowAttrs result;
    // A word given twice just sets its flag again.
    for (const auto& word : *derives) {
        if (word.is_ident("Serialize")) {
            result.derive_serialize = true;
        } else if (word.is_ident("Deserialize")) {
            result.derive_deserialize = true;
        } else if (word.is_ident("Debug")) {
            result.derive_debug = true;
        } else if (word.is_ident("Hash")) {
            result.derive_hash = true;
        } else if (word.is_ident("Lazy")) {
            if (!is_make_varule) {
                return Error(
                    "#[kestrow::derive(Lazy)] is for #[make_varule]: a #[make_ule] type has a "
                    "fixed size, and its validation already reads only its own bytes",
                    SpanRange::of(word));
            }
            result.derive_lazy = true;
        } else {
            return unknown_derive(macro, "derive", word.text, SpanRange::of(word));
        }
    }
    for (const auto& word : *skips) {
        if (word.is_ident("KestMapKV")) {
            result.skip_kest_map_kv = true;
        } else if (word.is_ident("Ord")) {
            result.skip_ord = true;
        } else if (is_make_varule && word.is_ident("ToOwned")) {
            // For make_ule, `ToOwned` and `From` fall through to the unknown-word error.
            result.skip_to_owned = true;
        } else if (is_make_varule && word.is_ident("From")) {
            result.skip_from = true;
        } else {
            return unknown_derive(macro, "skip_derive", word.text, SpanRange::of(word));
        }
    }
    // `*format` is the optional and `**format` its tokens, so `format(X)` on make_ule is quoted
    // back as "#[kestrow::format(X)]".
    if (format->has_value() && !is_make_varule) {
        const auto& tokens = **format;
        return unknown_derive(macro, "format", to_string(tokens), SpanRange::of(tokens));
    }
    result.format = kestrow::move(*format);

    // The flags do not remember where their words stood, so the error covers the whole item. It
    // comes after the loops, so an unknown word is reported first.
    if (!is_make_varule && (result.derive_serialize || result.derive_deserialize)) {
        return Error("#[make_ule] does not support #[kestrow::derive(Serialize, Deserialize)]",
                     item_span);
    }
    return result;
}

}  // namespace kestrow::utils
