/*
 * Turns field mistakes into errors that carry a suggested replacement. The path, map and slice
 * checks take one field at a time: the first two look at a field the classifier turned down and
 * reuse its message, the third at one it accepted. The borrow check needs the finished list of
 * variable-size fields together with the attributes. Each returns nullopt when it has nothing to
 * report, so the caller goes on to its next step. They compare tokens only, so a renamed import or
 * type alias is not resolved.
 */
#include "make_varule/field_checks.h"

#include "base/string.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

namespace {

template <size_t N>
bool is_one_of(const TokenTree& ident, const Str (&names)[N]) {
    for (Str n : names) {
        if (ident.is_ident(n)) return true;
    }
    return false;
}

// Whether the segment, written alone, is a type the classifier recognises.
bool is_recognised_segment(const PathSegment& segment) {
    // `String` counts only without arguments and the generic names only with angle brackets, so a
    // bare `Vec` or a `String<T>` is not recognised.
    if (segment.args == PathSegment::Args::None) return segment.ident.is_ident("String");
    static const Str kGeneric[] = {"Cow", "VarKestCow", "KestRow", "VarKestRow",
                                   "Vec", "Box",        "KestMap"};
    return segment.args == PathSegment::Args::AngleBracketed && is_one_of(segment.ident, kGeneric);
}

// The unaligned form of a primitive that is not its own, if it has one.
Optional<Str> unaligned_form(Str name) {
    // Primitives missing here, such as `u8`, yield nullopt, which lets the slice check accept them
    // as elements.
    static const struct {
        Str primitive;
        Str ule;
    } kForms[] = {
        {"u16", "U16ULE"},   {"u32", "U32ULE"},   {"u64", "U64ULE"},
        {"u128", "U128ULE"}, {"i16", "I16ULE"},   {"i32", "I32ULE"},
        {"i64", "I64ULE"},   {"i128", "I128ULE"}, {"char", "CharULE"},
    };
    for (const auto& form : kForms) {
        if (name == form.primitive) return form.ule;
    }
    return nullopt;
}

// "a", "a and b", "a, b and c".
String listed(const Vec<Str>& words) {
    String text;
    for (size_t i = 0; i < words.size(); ++i) {
        // The last separator is " and ": with three words, i = 1 adds ", " and i = 2 adds " and ".
        // A single word gets none.
        if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

}  // namespace

Optional<Error> check_written_as_path(const Field& field, Str message) {
    // Inside an `Option` the type is the same mistake.
    const Type* payload = utils::option_payload(field.ty);
    const Path* path = (payload ? *payload : field.ty).plain_path();
    // A lone segment is already in the short form the help text would suggest, so there is nothing
    // to rewrite.
    if (!path || path->segments.size() < 2) return nullopt;
    // Only the crates whose types these are: another crate may have its own
    // fixed-size type of the same name.
    static const Str kCrates[] = {"std", "alloc", "core", "kestrow"};
    if (!is_one_of(path->segments.front().ident, kCrates)) return nullopt;
    const PathSegment& last = path->segments.back();
    if (!is_recognised_segment(last)) return nullopt;

    String use(path->leading_colon ? "::" : "");
    // Only the identifiers are joined, since a `use` takes no generic arguments:
    // `::std::borrow::Cow<'a, str>` gives `::std::borrow::Cow`, and the name below becomes
    // `Cow<..>`.
    for (size_t i = 0; i < path->segments.size(); ++i) {
        use = use + (i > 0 ? "::" : "") + path->segments[i].ident.text;
    }
    String name = last.ident.text + (last.args == PathSegment::Args::None ? "" : "<..>");
    String text =
        String(message) + "\n= help: add `use " + use + ";` and write the type as `" + name + "`";
    return Error(kestrow::move(text), field.span);
}

Optional<Error> check_map_field(const Field& field, Str message) {
    const Path* path = field.ty.plain_path();
    if (!path || path->segments.empty()) return nullopt;
    const PathSegment& last = path->segments.back();
    const SpanRange span = SpanRange::of(field.ty.tokens);
    // Only the one-segment spelling is handled here. The caller runs check_written_as_path first,
    // which already answers `kestrow::maps::KestMap<..>` with a `use` suggestion.
    if (path->segments.size() == 1 && last.ident.is_ident("KestMap")) return Error(message, span);
    static const Str kStdMaps[] = {"HashMap", "BTreeMap"};
    // Only the last segment is compared, so `HashMap<K, V>` and `std::collections::HashMap<K, V>`
    // are both reported.
    if (last.args != PathSegment::Args::AngleBracketed || !is_one_of(last.ident, kStdMaps))
        return nullopt;
    String text = "`" + String(last.ident.ident_name()) +
                  "` has no stored form: store a map as `KestMap<'a, K, V>` (`use "
                  "kestrow::maps::KestMap;`), which is validated once and read in place";
    return Error(kestrow::move(text), span);
}

Optional<Error> check_slice_element(const UnsizedField& field) {
    const OwnULETy* own = field.kind.own();
    if (!own || own->kind != OwnULETy::Kind::Slice) return nullopt;
    const Path* path = own->elem->plain_path();
    // Only a bare name can be a primitive from the table; an element type with a path or arguments
    // is left alone.
    if (!path || path->leading_colon || path->segments.size() != 1 ||
        path->segments[0].args != PathSegment::Args::None)
        return nullopt;
    Str name = path->segments[0].ident.ident_name();
    auto form = unaligned_form(name);
    // For `u32` the form is `U32ULE`, and the message offers both `KestRow<'a, u32>` and that
    // type.
    if (!form) return nullopt;
    String text = "a slice stores `" + String(name) + "` as written, and `" + name +
                  "` is not an unaligned (`ULE`) type: write `KestRow<'a, " + name +
                  ">` to store the values converted, or `kestrow::ule::" + *form +
                  "` in place of `" + name + "`";
    return Error(kestrow::move(text), SpanRange::of(own->elem->tokens));
}

Optional<Error> check_borrows_back(const Vec<UnsizedField>& fields,
                                   const utils::KestRowAttrs& attrs) {
    // What reads the companion back, in the order of the attributes' words.
    Vec<Str> needs;
    if (!attrs.skip_ord) needs.push_back("its ordering");
    if (attrs.derive_debug) needs.push_back("`Debug`");
    if (attrs.derive_serialize) needs.push_back("`Serialize`");
    // The compiler's own error, at the struct, names the other two.
    if (!attrs.derive_serialize) return nullopt;
    // Same conditions as `needs`, but worded as what to give up. The derived traits must stay
    // last, because the suffix naming their attribute is appended after the whole list.
    Vec<Str> ways;
    if (!attrs.skip_ord) ways.push_back("the ordering with `#[kestrow::skip_derive(Ord)]`");
    if (attrs.derive_debug) ways.push_back("`Debug`");
    if (attrs.derive_serialize) ways.push_back("`Serialize`");
    for (const UnsizedField& field : fields) {
        // The first owning field ends the search, so a struct with several gets one error, placed
        // on that field's type.
        if (field.kind.has_kest_from()) continue;
        String text =
            "this field owns its data and cannot borrow it from the companion's "
            "bytes, which " +
            listed(needs) + (needs.size() == 1 ? " needs" : " need") +
            ": store it as `Cow<'a, str>`, `Cow<'a, [T]>`, `KestRow<'a, T>` or "
            "`VarKestRow<'a, T>`, or leave out " +
            listed(ways);
        if (attrs.derive_debug || attrs.derive_serialize) text += " from `#[kestrow::derive(..)]`";
        return Error(kestrow::move(text), SpanRange::of(field.field.field->ty.tokens));
    }
    return nullopt;
}

}  // namespace kestrow::make_varule
