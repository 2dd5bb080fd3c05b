// Mistakes in a make_varule struct's fields that its tokens show, each
// reported at the field with what to write instead.
#pragma once

#include "base/optional.h"
#include "base/str.h"
#include "base/vec.h"
#include "make_varule/unsized_fields.h"
#include "syntax/error.h"
#include "syntax/item.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::make_varule {

// A variable-size type named by a path from its crate (`std::borrow::Cow<'a,
// str>`, alone or in an `Option`), which the classifier turned down with
// `message`: that message at the field, where it stands when no field is
// variable-size, and how to name the type instead. Absent for any other field.
Optional<Error> check_written_as_path(const Field& field, Str message);

// A map field that cannot be stored as written: a `HashMap` or `BTreeMap`,
// which has no stored form, or a `KestMap` whose arguments the classifier
// turned down with `message`. Reported at once, so that this is the one error
// rather than the compiler's about the field's type. Absent for any other
// field.
Optional<Error> check_map_field(const Field& field, Str message);

// A slice stores its elements as written, so an element type with an
// unaligned form other than itself (`u32`, `char`) cannot be stored.
Optional<Error> check_slice_element(const UnsizedField& field);

// The ordering, `Debug` and `Serialize` of the companion read it back as the
// struct by borrowing every field, which an owned field cannot lend. Checked
// when `Serialize` is asked: the compiler's error at the struct, which
// follows, names the other two but not serde.
Optional<Error> check_borrows_back(const Vec<UnsizedField>& fields,
                                   const utils::KestRowAttrs& attrs);

}  // namespace kestrow::make_varule
