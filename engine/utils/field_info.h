// One description per field, with the tokens that name it in each role, and
// the per-field offsets of a packed layout.
#pragma once

#include <stddef.h>

#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/item.h"
#include "syntax/template.h"

namespace kestrow::utils {

// Whether the tokens show the type to be a primitive with an unaligned form
// (the integers up to 128 bits, `bool`, `char`), written as its bare name.
bool is_plain_primitive(const Type& ty);

// `T` of an `Option<T>`, written bare or as `core::option::Option<T>` or
// `std::option::Option<T>`; null for any other type.
const Type* option_payload(const Type& ty);

// Whether the tokens show the type to have an unaligned form: a plain
// primitive, or an `Option` of a type that has one. The generators bound
// fields of every other type on that form.
bool has_known_unaligned_form(const Type& ty);

// What a generator assumes of the field types the tokens cannot judge, and the
// checks that report a type that does not meet it. The bounds go in the where
// clause of the companion and of every item naming it, written higher-ranked:
// the compiler takes a bound that fails there for a fact to assume rather than
// an error, so a type of the wrong kind is reported once, at the type as the
// user wrote it, by its check, not in every impl. A check is a use of the type
// in an empty constant (cheap: see BENCHMARKS.md). Both stay empty for the
// bare primitives and the `Option`s of types with a known unaligned form.
struct FieldBounds {
    TokenStream checks;        // constants, to stand before the companion
    TokenStream where_clause;  // `where ...`, or nothing

    // `ty` has an unaligned form (`AsULE`), stored as `<ty as AsULE>::ULE`.
    void add_unaligned_form(const Type& ty);
    // `ty` is itself an unaligned type (`ULE`), as a slice's elements are stored.
    void add_ule(const Type& ty);

private:
    void add(const Type& ty, const Template& use, const Template& bound);
};

struct FieldInfo {
    TokenStream accessor;  // `name`, or the unsuffixed position `0`, `1`, ...
    const Field* field;    // borrowed from the item
    size_t index;

    static FieldInfo new_for_field(const Field& field, size_t index);
    static Vec<FieldInfo> make_list(const Vec<Field>& fields);
    static Vec<FieldInfo> make_list(const Field* begin, const Field* end);

    TokenStream setter() const;      // `name :`, or nothing for a tuple field
    TokenStream getter() const;      // `name`, or `field_i`
    String getter_doc_name() const;  // "the unsized `name` field" / "tuple struct field #i"
    // The field's `#[doc = ..]` attributes (its `///` lines) as written, for
    // the companion's field or getter that stands for it.
    TokenStream docs() const;
};

// `name_number` at `span`, e.g. OFFSET_0.
TokenTree suffixed_ident(Str name, size_t number, SpanId span);

// `{ p0 , p1 }` for named fields, `( p0 , p1 )` for tuple fields; a unit body
// is an internal error. The pieces are moved in: pass a temporary or kestrow::move
// what is no longer needed.
TokenStream wrap_field_inits(Vec<TokenStream> pieces, const Fields& fields);

}  // namespace kestrow::utils
