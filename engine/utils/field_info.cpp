/*
 * Turns parsed fields into the token pieces that generators splice into their output, and judges
 * by spelling alone which field types need a compile-time check. A type that is not recognised,
 * such as an alias of `u32`, is not rejected here: it gets a check constant and a bound, and the
 * Rust compiler decides. Field descriptions borrow their fields, so the item's field list must
 * stay in place while they are in use. The remaining helpers build identifiers and the bodies of
 * initialisers from those pieces.
 */
#include "utils/field_info.h"

#include <string.h>

#include "base/format.h"
#include "base/string.h"
#include "syntax/error.h"
#include "syntax/template.h"

namespace kestrow::utils {

// Types missing from the list, such as `usize` or `f32`, answer false, as does a primitive written
// with a path like `core::primitive::u8`.
bool is_plain_primitive(const Type& ty) {
    static const Str kPrimitives[] = {"u8",  "u16", "u32", "u64",  "u128", "i8",
                                      "i16", "i32", "i64", "i128", "bool", "char"};
    const Path* path = ty.plain_path();
    if (!path || path->leading_colon || path->segments.size() != 1 ||
        path->segments[0].args != PathSegment::Args::None)
        return false;
    for (Str primitive : kPrimitives) {
        if (path->segments[0].ident.is_ident(primitive)) return true;
    }
    return false;
}

// The result points into `ty` and lives no longer than it does.
const Type* option_payload(const Type& ty) {
    const Path* path = ty.plain_path();
    if (!path) return nullptr;
    const Vec<PathSegment>& segments = path->segments;
    // `Option`, or `core::option::Option` and `std::option::Option`, which a
    // module that shadows the prelude's name writes.
    const bool bare = !path->leading_colon && segments.size() == 1;
    // A leading `::` is accepted here, unlike in the bare form, so `::core::option::Option<T>`
    // also counts.
    const bool qualified =
        segments.size() == 3 &&
        (segments[0].ident.is_ident("core") || segments[0].ident.is_ident("std")) &&
        segments[1].ident.is_ident("option") && segments[0].args == PathSegment::Args::None &&
        segments[1].args == PathSegment::Args::None;
    if (!bare && !qualified) return nullptr;
    const PathSegment& segment = segments.back();
    if (!segment.ident.is_ident("Option") || segment.args != PathSegment::Args::AngleBracketed ||
        segment.generic_args.size() != 1)
        return nullptr;
    // A sole argument of another kind, such as a lifetime, gives null like any type that is no
    // `Option`.
    const GenericArgument& arg = segment.generic_args[0];
    return arg.kind == GenericArgument::Kind::Type ? arg.type.get() : nullptr;
}

// Recurses through nested options: `Option<Option<char>>` comes down to `char` and is known,
// `Option<Foo>` comes down to `Foo` and is not.
bool has_known_unaligned_form(const Type& ty) {
    const Type* payload = option_payload(ty);
    return payload ? has_known_unaligned_form(*payload) : is_plain_primitive(ty);
}

// The check keeps the type's own tokens, at which the compiler reports it;
// the paths around them are the macro's, resolved in its edition (a 2015
// crate's `::core` would be a path from its root).
void FieldBounds::add(const Type& ty, const Template& use, const Template& bound) {
    static const Template check{"const _: () = { $use; };"};
    static const Template clause{"where"};
    check.expand_into(checks, {{"use", use.expand({{"ty", ty.tokens}})}});
    // `where` is written once, before the first bound. The bound templates end in a comma, so
    // later ones can simply be appended, and a struct that needs no bound gets no dangling
    // `where`.
    if (where_clause.empty()) clause.expand_into(where_clause);
    bound.expand_into(where_clause, {{"ty", ty.tokens}});
}

void FieldBounds::add_unaligned_form(const Type& ty) {
    static const Template use{
        "let _: ::core::marker::PhantomData<<$ty as ::kestrow::ule::AsULE>::ULE>"};
    static const Template bound{"for<'__kestrow> $ty: ::kestrow::ule::AsULE,"};
    if (!has_known_unaligned_form(ty)) add(ty, use, bound);
}

void FieldBounds::add_ule(const Type& ty) {
    static const Template use{"let _ = <$ty as ::kestrow::ule::ULE>::validate_bytes"};
    static const Template bound{"for<'__kestrow> $ty: ::kestrow::ule::ULE,"};
    // A primitive element is its own unaligned form or reported by the caller;
    // an `Option` is not its own, so it is checked.
    if (!is_plain_primitive(ty)) add(ty, use, bound);
}

// The index is kept for named fields too, although only a tuple field's accessor is made from it.
FieldInfo FieldInfo::new_for_field(const Field& field, size_t index) {
    TokenStream accessor;
    if (field.is_named()) {
        accessor.push_back(*field.ident);
    } else {
        accessor.push_back(int_literal(index));
    }
    return FieldInfo{kestrow::move(accessor), &field, index};
}

Vec<FieldInfo> FieldInfo::make_list(const Vec<Field>& fields) {
    return make_list(fields.data(), fields.data() + fields.size());
}

// Positions count from `begin`, not from the start of the struct: a range that starts at the third
// field numbers it 0. Tuple accessors therefore match the struct's own positions only when `begin`
// is its first field.
Vec<FieldInfo> FieldInfo::make_list(const Field* begin, const Field* end) {
    Vec<FieldInfo> list;
    list.reserve(static_cast<size_t>(end - begin));
    size_t n = 0;
    for (const Field* f = begin; f != end; ++f) list.push_back(new_for_field(*f, n++));
    return list;
}

TokenStream FieldInfo::setter() const {
    static const Template named{"$name :"};
    if (!field->is_named()) return {};
    return named.expand({{"name", *field->ident}});
}

// A bare number cannot name a method, so the tuple field at index 2 becomes `field_2`, with the
// span of the field's first token.
TokenStream FieldInfo::getter() const {
    if (field->is_named()) return {*field->ident};
    return {suffixed_ident("field", index, field->span.first)};
}

String FieldInfo::getter_doc_name() const {
    if (field->is_named()) return "the unsized `" + field->ident->text + "` field";
    return "tuple struct field #" + to_string(index);
}

TokenStream FieldInfo::docs() const {
    TokenStream out;
    for (const Attribute& attr : field->attrs) {
        // Only the `name = value` form is taken, so `#[doc(hidden)]` on the user's field is not
        // carried over.
        if (attr.path.is_word("doc") && attr.args == Attribute::Args::NameValue) {
            append(out, attr.tokens);
        }
    }
    return out;
}

TokenTree suffixed_ident(Str name, size_t number, SpanId span) {
    // Several per field, in code built unoptimised: written in one buffer,
    // on the stack when the name is short, as the generated names are.
    char digits[20];
    // Digits are filled in from the end of the array: 12 puts '2' at index 19 and '1' at 18,
    // leaving count = 2. The loop body runs at least once, so 0 yields "0". Twenty places are
    // enough for the largest 64-bit value.
    size_t count = 0;
    do {
        digits[sizeof digits - ++count] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    Str suffix(digits + sizeof digits - count, count);
    char buffer[64];
    // The 1 is for the underscore: `OFFSET` with 12 takes 6 + 1 + 2 = 9 bytes. No terminator is
    // stored, so a name of exactly 64 bytes still fits the buffer.
    size_t size = name.size() + 1 + count;
    if (size > sizeof buffer) return TokenTree::ident(name + "_" + suffix, span);
    memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '_';
    memcpy(buffer + name.size() + 1, suffix.data(), count);
    return TokenTree::ident(Str(buffer, size), span);
}

TokenStream wrap_field_inits(Vec<TokenStream> pieces, const Fields& fields) {
    Delimiter delimiter = Delimiter::None;
    switch (fields.kind) {
        case Fields::Kind::Named: delimiter = Delimiter::Brace; break;
        case Fields::Kind::Tuple: delimiter = Delimiter::Parenthesis; break;
        case Fields::Kind::Unit:
            return internal_error(
                "internal error: entered unreachable code: #[make_(var)ule] should have already checked "
                "that there are fields");
    }
    TokenStream inner;
    // Counts the separating commas first, then the tokens of the pieces: three pieces of 4 tokens
    // need 2 + 12 = 14. Without the test for an empty list, size() - 1 would wrap around to a huge
    // reservation.
    size_t size = pieces.empty() ? 0 : pieces.size() - 1;
    for (const TokenStream& piece : pieces) size += piece.size();
    inner.reserve(size);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Commas go between pieces only, so a single piece gives `( p0 )` with no trailing comma.
        if (i != 0) append(inner, TokenTree::punct_token(','));
        append(inner, kestrow::move(pieces[i]));
    }
    TokenStream out;
    out.push_back(
        TokenTree::group(delimiter, kestrow::move(inner)));  // a braced list would copy it
    return out;
}

}  // namespace kestrow::utils
