#include "lib/entry.h"

#include "base/format.h"
#include "base/move.h"
#include "base/optional.h"
#include "make_ule/make_ule.h"
#include "make_varule/make_varule.h"
#include "syntax/error.h"
#include "syntax/parser.h"
#include "ule/derive.h"
#include "utils/copied_tokens.h"
#include "varule/derive.h"

namespace kestrow {
namespace {

// The shared frame of the two attributes: the item is parsed first, and when
// it fails its error stands alone, the argument unexamined. A malformed
// argument says, under the parser's message, what the argument is for.
template <class Generator>
TokenStream run_attribute(const TokenStream& argument, const TokenStream& item, Str example,
                          Generator generator) {
    auto parsed_item = parse_item(item);
    if (!parsed_item) return parsed_item.error().to_compile_error();
    auto name = parse_ident(argument);
    if (!name) {
        Error error = kestrow::move(name).error();
        error.message += "\n= help: expected the companion's name, as in ";
        error.message += example;
        return error.to_compile_error();
    }
    if (auto self = utils::find_self(*parsed_item)) return self->to_compile_error();
    // The companion and the impls for the user's type each get a copy of the
    // field types: a macro call among them is expanded once, in an alias.
    auto pinned = utils::pin_macro_types(*parsed_item, *name);
    if (!pinned) return pinned.error().to_compile_error();
    TokenStream out = kestrow::move(pinned).value();
    if (!out.empty()) {
        parsed_item = parse_item(parsed_item->to_tokens());
        if (!parsed_item) return parsed_item.error().to_compile_error();
    }
    append(out, generator(kestrow::move(name).value(), kestrow::move(parsed_item).value()));
    return out;
}

// The item of a derive, whose copies land in impls of the item itself.
Result<Item> parse_derived(const TokenStream& item) {
    auto parsed = parse_item(item);
    if (!parsed) return parsed;
    if (auto self = utils::find_self(*parsed)) return kestrow::move(*self);
    return parsed;
}

}  // namespace

namespace entry {

TokenStream ule_derive(const TokenStream& item) {
    auto parsed = parse_derived(item);
    if (!parsed) return parsed.error().to_compile_error();
    return ule::derive_impl(*parsed);
}

TokenStream varule_derive(const TokenStream& item) {
    auto parsed = parse_derived(item);
    if (!parsed) return parsed.error().to_compile_error();
    return varule::derive_impl(*parsed);
}

TokenStream make_ule(const TokenStream& argument, const TokenStream& item) {
    return run_attribute(argument, item, "#[kestrow::make_ule(PointULE)]", make_ule::make_ule_impl);
}

TokenStream make_varule(const TokenStream& argument, const TokenStream& item) {
    return run_attribute(argument, item, "#[kestrow::make_varule(PersonULE)]",
                         make_varule::make_varule_impl);
}

}  // namespace entry

TokenStream expand(MacroKind kind, const TokenStream& argument, const TokenStream& item) {
    switch (kind) {
        case MacroKind::DeriveULE: return entry::ule_derive(item);
        case MacroKind::DeriveVarULE: return entry::varule_derive(item);
        case MacroKind::MakeULE: return entry::make_ule(argument, item);
        case MacroKind::MakeVarULE: return entry::make_varule(argument, item);
    }
    // The switch has no default, so only a value outside the enum gets here. kestrow_expand
    // refuses such kinds before its cast.
    return internal_error("internal error: unknown macro kind " +
                          to_string(static_cast<uint32_t>(kind)));
}

}  // namespace kestrow
