/*
 * Reads Rust source text, finds the items that use the four macros and writes a C++ header with a
 * class or an enum for each. The text is lexed, each item found is parsed, and Emitter then goes
 * over the items twice: declare enters their names in a table, and add turns their fields into C++
 * type names with the help of Resolver, which reads that table. The first pass must be complete
 * before the second, because a field may name a type that stands further down. The header is
 * printed last, with classes after those they hold. Errors are collected along the way, and a
 * single one withholds the header.
 */
#include "cli/cpp_views.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "cli/annotated_items.h"
#include "cli/macro_attributes.h"
#include "cli/std_bridge.h"
#include "make_ule/enum_impl.h"
#include "make_varule/unsized_field_kind.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "syntax/printer.h"
#include "syntax/span_table.h"
#include "utils/field_info.h"
#include "utils/kestrow_attrs.h"

namespace kestrow::cli {

namespace {

// Enums are values, fixed-size records and variable-size records views.
enum class Shape { Enum, Fixed, Var };

// What a Rust type name of the file stands for in C++. The shape decides where the name may be
// used: Resolver::fixed refuses Var and Resolver::var accepts nothing else. The C++ name is also
// the key by which views depend on one another.
struct Declared {
    Shape shape = Shape::Fixed;
    std::string cpp;
};

// The type string is pasted into `fixed_traits<...>` or `var_traits<...>`, so it has to be a
// complete C++ type name. What the accessor returns is derived from it by read_as.
struct ViewField {
    std::string name;  // the accessor
    std::string type;  // the C++ type it is stored as, which names its traits
};

// One class or enum to print. An enum uses only `variants`, `min` and `max`, and a fixed-size
// record leaves `tail` empty. `format` matters only when `tail` has more than one field, as a
// single one is stored without an index.
struct View {
    Shape shape = Shape::Fixed;
    std::string cpp;
    std::string rust;  // for messages
    std::vector<std::pair<std::string, unsigned>> variants;
    // The smallest and largest discriminant, handed to `enum_traits` as its bounds: variants 1, 4
    // and 2 give 1 and 4.
    unsigned min = 0, max = 0;
    std::vector<ViewField> prefix;  // the fixed-size fields, in storage order
    std::vector<ViewField> tail;    // the variable-size fields: one, or several behind an index
    std::string format = "kestrow::index16";
    std::set<std::string> deps;  // the views its fields read as
};

std::string text_of(const TokenStream& tokens) { return to_std(to_string(tokens)); }

// What C++ cannot name as written: its keywords and the views' own members.
std::string cpp_name(Str rust) {
    static const std::set<std::string> taken = {
        "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
        "class", "const", "constexpr", "continue", "default", "delete", "do", "double", "else",
        "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
        "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr",
        "operator", "or", "private", "protected", "public", "register", "return", "short", "signed",
        "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try",
        "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
        "volatile", "while", "xor", "char8_t", "concept", "requires", "co_await", "co_yield",
        "co_return", "consteval", "constinit",
        // members of every view
        "size", "valid", "validate", "parse", "unchecked", "as_bytes", "any_bytes_valid",
        "prefix_size", "tail", "fields", "fields_type", "end_", "p_", "b_"};
    std::string name = to_std(rust);
    // A trailing underscore resolves the clash: a field `size` gets the accessor `size_`. Names
    // starting with `at_` are changed too, because the offset of a field `x` is a constant called
    // `at_x`.
    if (taken.count(name) || name.rfind("at_", 0) == 0) name += '_';
    return name;
}

// A value type and its stored form share one C++ type, since an accessor hands out the value
// however the field was written. Resolver::fixed looks here before the file's own names, so these
// win. The same table tells is_ordered_element which built-in types may be map keys.
const std::map<std::string, std::string>& primitives() {
    static const std::map<std::string, std::string> map = {
        {"u8", "std::uint8_t"},    {"i8", "std::int8_t"},
        {"u16", "std::uint16_t"},  {"U16ULE", "std::uint16_t"},
        {"i16", "std::int16_t"},   {"I16ULE", "std::int16_t"},
        {"u32", "std::uint32_t"},  {"U32ULE", "std::uint32_t"},
        {"i32", "std::int32_t"},   {"I32ULE", "std::int32_t"},
        {"u64", "std::uint64_t"},  {"U64ULE", "std::uint64_t"},
        {"i64", "std::int64_t"},   {"I64ULE", "std::int64_t"},
        {"u128", "kestrow::u128"}, {"U128ULE", "kestrow::u128"},
        {"i128", "kestrow::i128"}, {"I128ULE", "kestrow::i128"},
        {"bool", "bool"},          {"char", "char32_t"},
        {"CharULE", "char32_t"}};
    return map;
}

// The last segment of a path type without a qualified self: the only part that
// decides, so that `U32ULE`, `kestrow::ule::U32ULE` and `::kestrow::ule::U32ULE` agree.
const PathSegment* last_segment(const Type& ty) {
    const Path* path = ty.plain_path();
    if (!path || path->segments.empty()) return nullptr;
    return &path->segments.back();
}

// Parentheses and groups do not change which type is meant, so `(u32)` resolves as `u32`. Both
// kinds must have an inner type, as the loop follows it without a test. The result points into
// `ty`.
const Type* strip_parens(const Type& ty) {
    const Type* t = &ty;
    while (t->kind == Type::Kind::Paren || t->kind == Type::Kind::Group) t = t->inner();
    return t;
}

// The type arguments of a path segment, in order.
std::vector<const GenericArgument*> arguments(const PathSegment& segment) {
    // Lifetimes are dropped so that callers can count and index what is left. Constant arguments
    // stay, which is how `MultiFieldsULE<2>` delivers its count; they have no `type`, so callers
    // test that before using it. The pointers lead into `segment`.
    std::vector<const GenericArgument*> out;
    for (const GenericArgument& arg : segment.generic_args) {
        if (arg.kind != GenericArgument::Kind::Lifetime) out.push_back(&arg);
    }
    return out;
}

// Maps the types of a file's fields to C++ types, recording the views they use.
class Resolver {
public:
    // Only a reference is kept: the table must outlive the resolver, and must hold every declared
    // name before a field is resolved.
    explicit Resolver(const std::map<std::string, Declared>& names) : names_(names) {}

    // A fixed-size type, as stored (`U32ULE`) or as its value (`u32`).
    std::optional<std::string> fixed(const Type& written, std::set<std::string>& deps,
                                     std::string& why) const {
        const Type& ty = *strip_parens(written);
        // A qualified path that ends in `ULE`, such as `<u32 as Trait>::ULE`, resolves as its self
        // type. That is enough because `u32` and its stored form map to the same C++ name.
        if (ty.kind == Type::Kind::Path && ty.qualified && ty.qself && !ty.path.segments.empty() &&
            ty.path.segments.back().ident.is_ident("ULE")) {
            return fixed(*ty.qself, deps, why);
        }
        // Options come before the plain names, because the lookup below takes only segments
        // without arguments. `OptionULE<U32ULE>` gives `kestrow::option<std::uint32_t>`, and since
        // option_of calls back into this method, a payload may be an option too.
        if (const Type* payload = utils::option_payload(ty)) return option_of(*payload, deps, why);
        const PathSegment* last = last_segment(ty);
        if (const Type* payload = only_argument(last, "OptionULE"))
            return option_of(*payload, deps, why);
        if (last && last->args == PathSegment::Args::None) {
            const std::string name = to_std(last->ident.ident_name());
            auto prim = primitives().find(name);
            if (prim != primitives().end()) return prim->second;
            auto declared = names_.find(name);
            // A Var type is refused here: the fields after it would have no offset known at
            // compile time.
            if (declared != names_.end() && declared->second.shape != Shape::Var) {
                // Enums are not recorded as dependencies, as header() prints all of them ahead of
                // the classes. Records are, so that in_dependency_order can put them first.
                if (declared->second.shape == Shape::Fixed) deps.insert(declared->second.cpp);
                return declared->second.cpp;
            }
        }
        why = "`" + text_of(written.tokens) +
              "` is not a fixed-size type of this file or of the runtime";
        return std::nullopt;
    }

    // A variable-size type as stored: `str`, `[T]`, `KestSlice<T>`, `VarKestSlice<T, F>`,
    // `MultiFieldsULE<N, F>`, `OptionVarULE<T>`, `KestMapULE<K, V[, KS, VS]>`, or a
    // variable-size type of this file.
    std::optional<std::string> var(const Type& written, std::set<std::string>& deps,
                                   std::string& why) const {
        const Type& ty = *strip_parens(written);
        if (ty.kind == Type::Kind::Slice && ty.inner()) return slice_of(*ty.inner(), deps, why);
        const PathSegment* last = last_segment(ty);
        if (!last) return unknown(written, why);
        const std::string name = to_std(last->ident.ident_name());
        auto args = arguments(*last);
        if (last->args == PathSegment::Args::None) {
            if (name == "str") return "std::string_view";
            auto declared = names_.find(name);
            if (declared != names_.end() && declared->second.shape == Shape::Var) {
                deps.insert(declared->second.cpp);
                return declared->second.cpp;
            }
        } else if (name == "KestSlice" && args.size() == 1 && args[0]->type) {
            return slice_of(*args[0]->type, deps, why);
        } else if (name == "VarKestSlice" && !args.empty() && args.size() <= 2 && args[0]->type) {
            auto element = var(*args[0]->type, deps, why);
            // The default index differs by container: `index32` for this one, `index16` for
            // `MultiFieldsULE` below. An empty string means the argument is neither of the two
            // known formats.
            auto format = args.size() == 2 ? index_format(*args[1]) : "kestrow::index32";
            // A failed element has already filled `why` with the precise reason. Returning now
            // keeps unknown() from replacing it with a message about the whole type.
            if (!element) return std::nullopt;
            if (format.empty()) return unknown(written, why);
            return "kestrow::var_kest_slice<" + *element + ", " + format + ">";
        } else if (name == "OptionVarULE" && args.size() == 1 && args[0]->type) {
            auto payload = var(*args[0]->type, deps, why);
            if (!payload) return std::nullopt;
            return "kestrow::option_var<" + *payload + ">";
        } else if (name == "KestMapULE" && (args.size() == 2 || args.size() == 4) &&
                   std::all_of(args.begin(), args.end(), [](auto* a) { return a->type; })) {
            // With two arguments the lists follow from the key and value types; with four, the
            // third and fourth name them. The condition above has made sure that every argument is
            // a type, so each can be dereferenced.
            const bool lists = args.size() == 4;
            return stored_map(*args[0]->type, *args[1]->type, lists ? args[2]->type.get() : nullptr,
                              lists ? args[3]->type.get() : nullptr, deps, why);
        } else if (name == "MultiFieldsULE" && !args.empty() && args.size() <= 2) {
            // The count is pasted into the header as text, so nothing but decimal digits will do:
            // `3` passes, while a named constant `N` ends in unknown(), since no C++ constant of
            // that name is written.
            const std::string count = text_of(args[0]->tokens);
            const bool is_number =
                !count.empty() && std::all_of(count.begin(), count.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
            auto format = args.size() == 2 ? index_format(*args[1]) : "kestrow::index16";
            if (is_number && !format.empty()) {
                return "kestrow::multi_fields<" + count + ", " + format + ">";
            }
        }
        return unknown(written, why);
    }

    // A variable-size field of a `make_varule` struct, classified as the macro does.
    std::optional<std::string> unsized_field(const make_varule::UnsizedFieldKind& kind,
                                             std::set<std::string>& deps, std::string& why) const {
        // The payload is resolved on its own and the option put around it here, so that optional
        // fields of every kind are handled in one place. A failure passes through with `why`
        // already set.
        auto payload = unsized_payload(kind, deps, why);
        if (!payload || !kind.optional()) return payload;
        return "kestrow::option_var<" + *payload + ">";
    }

private:
    // What a variable-size field stores, or the payload of an optional one.
    std::optional<std::string> unsized_payload(const make_varule::UnsizedFieldKind& kind,
                                               std::set<std::string>& deps,
                                               std::string& why) const {
        using Kind = make_varule::UnsizedFieldKind::Kind;
        // The elements of this kind go through fixed(), by way of slice_of; those of the next kind
        // go through var(), because each has a length of its own and needs an index to be found.
        if (kind.kind == Kind::KestRow && kind.type()) return slice_of(*kind.type(), deps, why);
        if (kind.kind == Kind::VarKestRow && kind.type()) {
            auto element = var(*kind.type(), deps, why);
            if (!element) return std::nullopt;
            return "kestrow::var_kest_slice<" + *element + ", kestrow::index32>";
        }
        // The key and value are taken from the type's own arguments, and since a field of this
        // kind names no list types, the defaults apply to both.
        if (kind.kind == Kind::KestMap && kind.type()) {
            const PathSegment* last = last_segment(*kind.type());
            auto args = last ? arguments(*last) : std::vector<const GenericArgument*>{};
            if (args.size() == 2 && args[0]->type && args[1]->type)
                return stored_map(*args[0]->type, *args[1]->type, nullptr, nullptr, deps, why);
        }
        // A custom kind gives the stored type by name alone, so the name must be one that
        // declare() entered with the Var shape.
        if (kind.kind == Kind::Custom && kind.custom()) {
            auto declared = names_.find(to_std(kind.custom()->ident_name()));
            if (declared != names_.end() && declared->second.shape == Shape::Var) {
                deps.insert(declared->second.cpp);
                return declared->second.cpp;
            }
            why = "`" + to_std(kind.custom()->ident_name()) +
                  "` is not a variable-size type of this file";
            return std::nullopt;
        }
        // A string has no element type and maps straight to `std::string_view`; the other forms
        // are stored as slices of `elem`, which must be of fixed size.
        if (const make_varule::OwnULETy* own = kind.own()) {
            if (own->kind == make_varule::OwnULETy::Kind::Str) return "std::string_view";
            if (own->elem) return slice_of(*own->elem, deps, why);
        }
        why = "no C++ view for this kind of field";
        return std::nullopt;
    }

    // The text before the payload must match a prefix that read_as looks for, or the accessor
    // would return the stored type and not a `std::optional`.
    std::optional<std::string> option_of(const Type& payload, std::set<std::string>& deps,
                                         std::string& why) const {
        auto inner = fixed(payload, deps, why);
        if (!inner) return std::nullopt;
        return "kestrow::option<" + *inner + ">";
    }

    // The type argument of `Name<T>`, the segment's only one.
    static const Type* only_argument(const PathSegment* segment, const char* name) {
        // A null segment is accepted, so the result of last_segment can be passed in unchecked. A
        // sole argument that is a constant also gives null, as it has no type.
        if (!segment || !segment->ident.is_ident(name)) return nullptr;
        auto args = arguments(*segment);
        return args.size() == 1 ? args[0]->type.get() : nullptr;
    }

    // `KestMapULE<K, V, KS, VS>`, `keys` and `values` the lists when they are named.
    std::optional<std::string> stored_map(const Type& key, const Type& value, const Type* keys,
                                          const Type* values, std::set<std::string>& deps,
                                          std::string& why) const {
        // The key type is judged before either list is resolved, and even when the lists are
        // named. An unsuitable key is thus reported as such, not as a type without a view.
        if (!is_ordered_key(key)) {
            why = "keys of `" + text_of(key.tokens) +
                  "` are ordered by its Rust `Ord`, which C++ cannot check: only maps keyed by "
                  "integers, `bool`, `char`, enums, `str` and slices of those have C++ views";
            return std::nullopt;
        }
        auto key_list = keys ? var(*keys, deps, why) : default_list(key, deps, why);
        if (!key_list) return std::nullopt;
        auto value_list = values ? var(*values, deps, why) : default_list(value, deps, why);
        if (!value_list) return std::nullopt;
        return "kestrow::stored_map<" + *key_list + ", " + *value_list + ">";
    }

    // The list a map keeps keys or values of `ty` in unless it names another:
    // `KestSlice<T>` for fixed-size ones, `VarKestSlice<T>` for the others.
    std::optional<std::string> default_list(const Type& written, std::set<std::string>& deps,
                                            std::string& why) const {
        // The parentheses must come off first, as is_variable_size does not look through them:
        // `([u8])` would otherwise count as fixed-size.
        const Type& ty = *strip_parens(written);
        if (!is_variable_size(ty)) return slice_of(ty, deps, why);
        auto element = var(ty, deps, why);
        if (!element) return std::nullopt;
        return "kestrow::var_kest_slice<" + *element + ", kestrow::index32>";
    }

    // Answers false for a type it does not know. default_list then sends that type to slice_of,
    // and the message comes from fixed().
    bool is_variable_size(const Type& ty) const {
        if (ty.kind == Type::Kind::Slice) return true;
        const PathSegment* last = last_segment(ty);
        if (!last || last->args != PathSegment::Args::None) return false;
        if (last->ident.is_ident("str")) return true;
        auto declared = names_.find(to_std(last->ident.ident_name()));
        return declared != names_.end() && declared->second.shape == Shape::Var;
    }

    // Keys whose order C++ reproduces: that of their values, or of their bytes.
    bool is_ordered_key(const Type& written) const {
        // Slices and `str` are accepted at this outer level only, as is_ordered_element takes
        // plain names alone: `[u16]` passes and `[[u16]]` does not.
        const Type& ty = *strip_parens(written);
        if (ty.kind == Type::Kind::Slice) return ty.inner() && is_ordered_element(*ty.inner());
        const PathSegment* last = last_segment(ty);
        return (last && last->ident.is_ident("str") && last->args == PathSegment::Args::None) ||
               is_ordered_element(ty);
    }

    // A record of the file fails even though it has a view, because its shape is Fixed or Var and
    // not Enum. Types that are not plain paths, such as tuples, have no last segment and fail as
    // well.
    bool is_ordered_element(const Type& written) const {
        const PathSegment* last = last_segment(*strip_parens(written));
        if (!last || last->args != PathSegment::Args::None) return false;
        const std::string name = to_std(last->ident.ident_name());
        auto declared = names_.find(name);
        return primitives().count(name) ||
               (declared != names_.end() && declared->second.shape == Shape::Enum);
    }

    std::optional<std::string> slice_of(const Type& element, std::set<std::string>& deps,
                                        std::string& why) const {
        // Resolving the element also records it in `deps`, so a record used as an element is
        // printed before the class that holds the slice.
        auto inner = fixed(element, deps, why);
        if (!inner) return std::nullopt;
        return "kestrow::kest_slice<" + *inner + ">";
    }

    // Gives an empty string for anything but the two known formats, a constant argument included.
    // Callers must test for that before pasting the result into a type.
    static std::string index_format(const GenericArgument& arg) {
        if (!arg.type) return "";
        const PathSegment* last = last_segment(*arg.type);
        if (!last) return "";
        if (last->ident.is_ident("Index16")) return "kestrow::index16";
        if (last->ident.is_ident("Index32")) return "kestrow::index32";
        return "";
    }

    // Returning `std::nullopt_t` lets a caller set the message and return the empty optional in
    // one statement.
    static std::nullopt_t unknown(const Type& ty, std::string& why) {
        why = "`" + text_of(ty.tokens) +
              "` is not a variable-size type of this file or of the runtime";
        return std::nullopt;
    }

    const std::map<std::string, Declared>& names_;
};

// An annotated item, parsed, with the macros that make it stored.
struct Annotated {
    Item item;
    // Set in every value that annotated() returns, which is why Emitter dereferences it without a
    // test.
    std::optional<MacroKind> kind;
    std::string companion;  // make_ule and make_varule: the stored form's name
};

// A tuple field is named by its position in the Rust item, counted from 0 over all fields: in a
// struct of three, the last is `field_2` even if it is the only one in `tail`.
std::string field_name(const Field& field, std::size_t index) {
    if (field.ident) return cpp_name(field.ident->ident_name());
    return "field_" + std::to_string(index);
}

// Call declare() for every item, then add() for every item, then header(). Read `errors` only
// after header(), since ordering the views can still add to them.
class Emitter {
public:
    std::vector<std::string> errors;

    void declare(const Annotated& a) {
        const Item& item = a.item;
        const std::string name = to_std(item.ident.ident_name());
        switch (*a.kind) {
            case MacroKind::MakeULE:
                if (item.kind == Item::Kind::Enum) {
                    // An enum is read as a value, so its C++ type keeps the Rust name and the
                    // companion becomes a second name for it. Records below go the other way: the
                    // view is called by the companion's name, and the Rust name leads to it.
                    names_[name] = {Shape::Enum, cpp_name(item.ident.ident_name())};
                    names_[a.companion] = names_[name];
                } else {
                    names_[name] = names_[a.companion] = {Shape::Fixed, a.companion};
                }
                break;
            case MacroKind::MakeVarULE:
                names_[name] = names_[a.companion] = {Shape::Var, a.companion};
                break;
            // A derive has no companion, because the type it stands on is itself the stored form.
            case MacroKind::DeriveULE: names_[name] = {Shape::Fixed, name}; break;
            case MacroKind::DeriveVarULE: names_[name] = {Shape::Var, name}; break;
        }
    }

    void add(Annotated& a) {
        Resolver resolve(names_);
        View view;
        Item& item = a.item;
        view.rust = to_std(item.ident.ident_name());
        // Tested on the item as well as the macro, since the same macro also takes structs. Enums
        // leave here because they have variants where the code below expects fields.
        if (*a.kind == MacroKind::MakeULE && item.kind == Item::Kind::Enum) return add_enum(item);
        if (item.kind != Item::Kind::Struct)
            return fail(view.rust, "only structs and enums have C++ views");
        auto field_error = [&](const Field& field, std::size_t i, const std::string& why) {
            fail(view.rust,
                 "field `" + (field.ident ? to_std(field.ident->ident_name()) : std::to_string(i)) +
                     "`: " + why);
        };
        const auto& fields = item.fields.list;
        // Cleared by a field that cannot be resolved while the loop goes on, so that one run
        // reports all such fields. The view is then dropped: with a field left out, the offsets of
        // those after it would be wrong.
        bool ok = true;
        switch (*a.kind) {
            case MacroKind::MakeULE:
            case MacroKind::DeriveULE:
                view.shape = Shape::Fixed;
                view.cpp = *a.kind == MacroKind::MakeULE ? a.companion : view.rust;
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    std::string why;
                    auto type = resolve.fixed(fields[i].ty, view.deps, why);
                    if (!type)
                        ok = false, field_error(fields[i], i, why);
                    else
                        view.prefix.push_back({field_name(fields[i], i), *type});
                }
                break;
            case MacroKind::DeriveVarULE:
                view.shape = Shape::Var;
                view.cpp = view.rust;
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    std::string why;
                    // Only the last field may vary in size, as each of the others needs a constant
                    // offset. Of three fields, 0 and 1 go to `prefix` and 2 goes to `tail`.
                    const bool last = i + 1 == fields.size();
                    auto type = last ? resolve.var(fields[i].ty, view.deps, why)
                                     : resolve.fixed(fields[i].ty, view.deps, why);
                    if (!type)
                        ok = false, field_error(fields[i], i, why);
                    else
                        (last ? view.tail : view.prefix)
                            .push_back({field_name(fields[i], i), *type});
                }
                break;
            case MacroKind::MakeVarULE: {
                view.shape = Shape::Var;
                view.cpp = a.companion;
                // The macro's own attribute is not among those it reads.
                Vec<Attribute> helpers;
                for (const Attribute& attr : item.attrs) {
                    const auto& segments = attr.path.segments;
                    // Compared by the last segment, so the attribute is also left out when written
                    // as `kestrow_derive::make_varule`.
                    if (segments.empty() || !segments.back().ident.is_ident("make_varule")) {
                        helpers.push_back(attr);
                    }
                }
                auto attrs = utils::extract_attributes_common(helpers, item.span(), true);
                if (!attrs) return fail(view.rust, to_std(attrs.error().message));
                if (attrs->format) {
                    // The text is searched, not compared, so that a full path ending in `Index32`
                    // works as well as the bare name.
                    view.format = text_of(*attrs->format).find("Index32") != std::string::npos
                                      ? "kestrow::index32"
                                      : "kestrow::index16";
                }
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    Field& field = item.fields.list[i];
                    auto varule = utils::extract_field_attributes(field.attrs);
                    Optional<TokenTree> custom;
                    if (varule) custom = kestrow::move(varule).value();
                    // A failure here is not an error: it sorts the field among the fixed-size
                    // ones. The same test picks the resolver method and the list, so the two
                    // cannot disagree.
                    auto kind =
                        make_varule::UnsizedFieldKind::make(field.ty, kestrow::move(custom));
                    std::string why;
                    auto type = kind.ok() ? resolve.unsized_field(kind.value(), view.deps, why)
                                          : resolve.fixed(field.ty, view.deps, why);
                    if (!type)
                        ok = false, field_error(field, i, why);
                    else
                        (kind.ok() ? view.tail : view.prefix)
                            .push_back({field_name(field, i), *type});
                }
                break;
            }
        }
        if (ok) views_.push_back(std::move(view));
    }

    // The order of the three parts matters. The enums come first, then their traits, then the
    // classes, because a specialisation must be declared before the first use that would
    // instantiate it. The traits belong to a template in namespace `kestrow`, so the views'
    // namespace is closed for them and opened again afterwards.
    std::string header(std::string_view name, std::string_view ns) {
        std::string out =
            "// C++ views of the stored types of " + std::string(name) +
            ", written by kestrow-expand --emit-cpp.\n"
            "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n#include <optional>\n"
            "#include <string_view>\n\n#include \"kestrow/reader.hpp\"\n\n";
        const std::string open = "namespace " + std::string(ns) + " {\n\n";
        const std::string close = "}  // namespace " + std::string(ns) + "\n\n";
        out += open;
        for (const View& v : views_) {
            if (v.shape == Shape::Enum) out += enum_class(v);
        }
        out += close + "namespace kestrow {\n\n";
        for (const View& v : views_) {
            if (v.shape == Shape::Enum) {
                // For an enum `Kind` in namespace `shop` with discriminants 1 to 4 this writes
                // `fixed_traits<::shop::Kind> : enum_traits<::shop::Kind, 1, 4>`. The leading `::`
                // starts the lookup at the global namespace, so nothing inside `kestrow` can be
                // found in its place. Since C++11, `<::` here is read as `<` and `::`, not as a
                // digraph.
                out += "template <>\nstruct fixed_traits<::" + std::string(ns) + "::" + v.cpp +
                       "> : enum_traits<::" + std::string(ns) + "::" + v.cpp + ", " +
                       std::to_string(v.min) + ", " + std::to_string(v.max) + "> {};\n\n";
            }
        }
        out += "}  // namespace kestrow\n\n" + open;
        for (const View* v : in_dependency_order()) {
            out += v->shape == Shape::Fixed ? fixed_class(*v) : var_class(*v);
        }
        out += close;
        return out;
    }

private:
    void fail(const std::string& item, const std::string& why) {
        errors.push_back("`" + item + "`: " + why);
    }

    void add_enum(const Item& item) {
        View view;
        view.shape = Shape::Enum;
        view.rust = to_std(item.ident.ident_name());
        view.cpp = cpp_name(item.ident.ident_name());
        bool first = true;
        for (const Variant& variant : item.variants) {
            for (const Attribute& attr : variant.attrs) {
                if (attr.path.is_word("cfg") || attr.path.is_word("cfg_attr")) {
                    return fail(view.rust, "variant `" + to_std(variant.ident.ident_name()) +
                                               "` is configured: its discriminant may or may not "
                                               "be valid");
                }
            }
            // Rust's implicit numbering is not worked out here, so a variant without a written
            // discriminant is refused. The limit of 255 comes from the enum being written with
            // `std::uint8_t` underneath.
            auto value =
                variant.discriminant ? make_ule::get_expr_int(*variant.discriminant) : nullopt;
            if (!value || *value > 255) {
                return fail(view.rust, "variant `" + to_std(variant.ident.ident_name()) +
                                           "` has no discriminant from 0 to 255");
            }
            const unsigned n = static_cast<unsigned>(*value);
            view.variants.emplace_back(cpp_name(variant.ident.ident_name()), n);
            // Until the first variant is seen, `min` and `max` hold 0, which is no variant's
            // value. Without this test, discriminants 3 and 5 would give a minimum of 0.
            view.min = first ? n : std::min(view.min, n);
            view.max = first ? n : std::max(view.max, n);
            first = false;
        }
        // `first` is still true only when the loop met no variant, and then there are no bounds to
        // give to `enum_traits`.
        if (first) return fail(view.rust, "an enum without variants has no stored form");
        views_.push_back(std::move(view));
    }

    // Fixed-size views before the views that hold them, in source order otherwise.
    std::vector<const View*> in_dependency_order() {
        // A depth-first walk that appends a view after all it depends on: if `Outer` holds
        // `Inner`, the result is `Inner`, `Outer`, whichever the source has first. C++ needs this
        // order because the offsets in `Outer` use the size of `Inner`, which must be a complete
        // class by then.
        std::vector<const View*> out;
        std::set<std::string> done, visiting;
        std::map<std::string, const View*> by_name;
        for (const View& v : views_) by_name[v.cpp] = &v;
        std::function<void(const View&)> visit = [&](const View& v) {
            // `visiting` is the chain being followed at this moment, so meeting one of its members
            // again means a cycle. `done` only means that the view was reached earlier by another
            // way, which is fine. Returning in both cases is what ends the recursion.
            if (done.count(v.cpp) || visiting.count(v.cpp)) {
                if (visiting.count(v.cpp)) fail(v.rust, "its fields hold the type itself");
                return;
            }
            visiting.insert(v.cpp);
            for (const std::string& dep : v.deps) {
                // A name may be missing here when its own item failed in add() and was dropped.
                // Its error is already recorded, so the header will be withheld anyway.
                auto it = by_name.find(dep);
                if (it != by_name.end()) visit(*it->second);
            }
            visiting.erase(v.cpp);
            done.insert(v.cpp);
            // Enums are left out because header() has already printed them.
            if (v.shape != Shape::Enum) out.push_back(&v);
        };
        for (const View& v : views_) visit(v);
        return out;
    }

    static std::string enum_class(const View& v) {
        std::string out = "enum class " + v.cpp + " : std::uint8_t {\n";
        for (const auto& [name, value] : v.variants) {
            out += "    " + name + " = " + std::to_string(value) + ",\n";
        }
        return out + "};\n\n";
    }

    static std::string traits(const std::string& type) {
        return "kestrow::fixed_traits<" + type + ">";
    }

    // `static constexpr std::size_t at_x = ...;` for each fixed field, and the end.
    static std::string offsets(const View& v, const std::string& end_name) {
        // Each offset is written as a sum over the one before, which leaves the arithmetic to the
        // C++ compiler. Fields `a: u8` and `b: u32` give `at_a = 0`, then `at_b = at_a +
        // kestrow::fixed_traits<std::uint8_t>::size`, and the end is `at_b` plus the size of `b`.
        // There is no padding between fields, and without any fields the end is 0.
        std::string out, previous = "0";
        for (const ViewField& f : v.prefix) {
            out += "    static constexpr std::size_t at_" + f.name + " = " + previous + ";\n";
            previous = "at_" + f.name + " + " + traits(f.type) + "::size";
        }
        return out + "    static constexpr std::size_t " + end_name + " = " + previous + ";\n";
    }

    // What a stored type reads as: itself, but an option reads as a std::optional.
    static std::string read_as(const std::string& stored) {
        for (const std::string prefix : {"kestrow::option<", "kestrow::option_var<"}) {
            if (stored.rfind(prefix, 0) == 0) {
                // The 1 stands for the closing `>`. For `kestrow::option<bool>` that is 21 - 16 -
                // 1 = 4 characters, `bool`. The recursion unwraps nested options; an option inside
                // a slice stays as it is, since only the start of the string is compared.
                const std::size_t inner = stored.size() - prefix.size() - 1;
                return "std::optional<" + read_as(stored.substr(prefix.size(), inner)) + ">";
            }
        }
        return stored;
    }

    // `base` is the C++ expression for the first byte of the record: `p_` in a fixed-size class
    // and `b_.data()` in a variable-size one. The accessors check nothing themselves and rely on
    // the view having been made from valid bytes.
    static std::string fixed_getters(const View& v, const std::string& base) {
        std::string out;
        for (const ViewField& f : v.prefix) {
            out += "    " + read_as(f.type) + " " + f.name + "() const noexcept { return " +
                   traits(f.type) + "::read(" + base + " + at_" + f.name + "); }\n";
        }
        return out;
    }

    // `valid(p + at_a) && valid(p + at_b)`.
    static std::string fixed_checks(const View& v) {
        // The expression refers to a variable `p`, which the generated function around it has to
        // provide. Without fields it is `true`, so that the `return` or `if` it is pasted into
        // remains correct C++.
        std::string out;
        for (const ViewField& f : v.prefix) {
            if (!out.empty()) out += " &&\n               ";
            out += traits(f.type) + "::valid(p + at_" + f.name + ")";
        }
        return out.empty() ? "true" : out;
    }

    static std::string fixed_class(const View& v) {
        // The flag holds for the record only if it holds for each field. Starting from `true` lets
        // every term be added in the same way and covers a record without fields.
        std::string any = "true";
        for (const ViewField& f : v.prefix) any += " && " + traits(f.type) + "::any_bytes_valid";
        // The class holds nothing but a pointer, so the bytes must outlive the view. parse()
        // demands exactly `size` bytes and valid fields; unchecked() leaves both to its caller.
        // The constructor is private so that these two are the only ways to make a view from
        // bytes.
        return "class " + v.cpp + " {\n" + offsets(v, "end_") +
               "\npublic:\n"
               "    static constexpr std::size_t size = end_;\n"
               "    static constexpr bool any_bytes_valid = " +
               any +
               ";\n"
               "    // The `size` bytes at `p`.\n"
               "    static bool valid(const std::byte* p) noexcept {\n"
               "        return " +
               fixed_checks(v) +
               ";\n    }\n"
               "    static std::optional<" +
               v.cpp +
               "> parse(kestrow::bytes b) noexcept {\n"
               "        if (b.size() != size || !valid(b.data())) return std::nullopt;\n"
               "        return " +
               v.cpp +
               "(b.data());\n    }\n"
               "    // `p` must be valid.\n"
               "    static " +
               v.cpp + " unchecked(const std::byte* p) noexcept { return " + v.cpp + "(p); }\n\n" +
               fixed_getters(v, "p_") +
               "    kestrow::bytes as_bytes() const noexcept { return {p_, size}; }\n\n"
               "private:\n"
               "    explicit " +
               v.cpp +
               "(const std::byte* p) noexcept : p_(p) {}\n"
               "    const std::byte* p_;\n};\n\n";
    }

    static std::string var_traits(const std::string& type) {
        return "kestrow::var_traits<" + type + ">";
    }

    std::string multi_type(const View& v) const {
        return "kestrow::multi_fields<" + std::to_string(v.tail.size()) + ", " + v.format + ">";
    }

    std::string tail_checks(const View& v) const {
        if (v.tail.size() == 1)
            return "        return " + var_traits(v.tail[0].type) + "::validate(tail);\n";
        // With several fields the index has to be validated before `fields[i]` is used, since that
        // reads the index to find each field. A single field has no index and takes all the bytes
        // after the prefix.
        std::string out =
            "        if (!fields_type::validate(tail)) return false;\n"
            "        const fields_type fields = fields_type::unchecked(tail);\n"
            "        return ";
        for (std::size_t i = 0; i < v.tail.size(); ++i) {
            if (i) out += " &&\n               ";
            out += var_traits(v.tail[i].type) + "::validate(fields[" + std::to_string(i) + "])";
        }
        return out + ";\n";
    }

    std::string tail_getters(const View& v) const {
        std::string out;
        for (std::size_t i = 0; i < v.tail.size(); ++i) {
            const ViewField& f = v.tail[i];
            // The choice between the whole tail and an indexed field must be the same as in
            // tail_checks, or the accessors would read bytes other than those validated.
            const std::string bytes =
                v.tail.size() == 1 ? "tail()"
                                   : "fields_type::unchecked(tail())[" + std::to_string(i) + "]";
            out += "    " + read_as(f.type) + " " + f.name + "() const noexcept {\n" +
                   "        return " + var_traits(f.type) + "::read(" + bytes + ");\n    }\n";
        }
        return out;
    }

    std::string var_class(const View& v) const {
        // The alias exists only where the checks and accessors use it, which is when there are at
        // least two variable-size fields.
        const std::string multi =
            v.tail.size() > 1 ? "    using fields_type = " + multi_type(v) + ";\n" : "";
        // In the generated validate() the length test comes first for two reasons: the field
        // checks read `prefix_size` bytes from `p`, and the subtraction for the tail must not go
        // below zero. `p` is marked `maybe_unused` because without fixed-size fields the checks
        // are just `true`.
        return "class " + v.cpp + " {\n" + offsets(v, "prefix_size") + multi +
               "\npublic:\n"
               "    static bool validate(kestrow::bytes b) noexcept {\n"
               "        if (b.size() < prefix_size) return false;\n"
               "        [[maybe_unused]] const std::byte* p = b.data();\n"
               "        if (!(" +
               fixed_checks(v) +
               ")) return false;\n"
               "        const kestrow::bytes tail = b.sub_unchecked(prefix_size, b.size() - prefix_size);\n" +
               tail_checks(v) +
               "    }\n"
               "    static std::optional<" +
               v.cpp +
               "> parse(kestrow::bytes b) noexcept {\n"
               "        if (!validate(b)) return std::nullopt;\n"
               "        return " +
               v.cpp +
               "(b);\n    }\n"
               "    // `b` must validate.\n"
               "    static " +
               v.cpp + " unchecked(kestrow::bytes b) noexcept { return " + v.cpp + "(b); }\n\n" +
               fixed_getters(v, "b_.data()") + tail_getters(v) +
               "    kestrow::bytes as_bytes() const noexcept { return b_; }\n\n"
               "private:\n"
               "    explicit " +
               v.cpp +
               "(kestrow::bytes b) noexcept : b_(b) {}\n"
               "    kestrow::bytes tail() const noexcept {\n"
               "        return b_.sub_unchecked(prefix_size, b_.size() - prefix_size);\n    }\n"
               "    kestrow::bytes b_;\n};\n\n";
    }

    std::map<std::string, Declared> names_;
    // Holds only views that resolved completely, in source order. in_dependency_order hands out
    // pointers into it, so nothing may be added while those are in use.
    std::vector<View> views_;
};

// Which of our macros the item's attributes invoke, and the companion's name.
std::optional<Annotated> annotated(const TokenStream& stream, const ItemRange& range) {
    std::optional<MacroKind> kind;
    std::string companion;
    for (const MacroAttribute& attr : find_macro_attributes(stream, range)) {
        if (attr.role == MacroAttribute::Role::Attribute) {
            // An attribute macro replaces whatever a derive before it had set, and a derive after
            // it changes nothing because `kind` is no longer empty. Among several derives of ours
            // the first one counts.
            kind = attr.kind;
            companion = text_of(attr.argument);
        } else {
            for (const DeriveEntry& entry : attr.entries) {
                if (entry.ours && !kind) kind = entry.ours;
            }
        }
    }
    if (!kind) return std::nullopt;
    // Only the tokens of this item, from `begin` up to but not including `end`, are given to the
    // parser.
    TokenStream tokens(stream.data() + range.begin, stream.data() + range.end);
    auto item = parse_item(tokens);
    if (!item) return std::nullopt;
    return Annotated{kestrow::move(item).value(), kind, companion};
}

}  // namespace

CppViews emit_cpp_views(std::string_view source, std::string_view name, std::string_view ns) {
    CppViews result;
    SpanTable spans;
    auto lexed = lex(Str(source.data(), source.size()), spans);
    // Without tokens there is nothing to look for, so a lexical error is returned alone.
    if (!lexed) {
        result.errors.push_back(to_std(lexed.error().message));
        return result;
    }
    std::vector<Annotated> items;
    for (const AnnotatedItem& found : find_annotated_items(lexed.value())) {
        if (auto a = annotated(*found.stream, found.range)) items.push_back(kestrow::move(*a));
    }
    Emitter emitter;
    // These loops cannot be merged: the first field of the first item may name the last type of
    // the file, which add() would then report as unknown.
    for (const Annotated& a : items) emitter.declare(a);
    for (Annotated& a : items) emitter.add(a);
    // Built before the errors are taken, as ordering the views can report a type that holds
    // itself. The text is passed on only if there were no errors, so a caller never gets a header
    // with views left out because of one.
    std::string header = emitter.header(name, ns);
    result.errors = std::move(emitter.errors);
    if (result.errors.empty()) result.header = std::move(header);
    return result;
}

}  // namespace kestrow::cli
