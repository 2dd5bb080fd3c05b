#include "make_varule/lazy_impl.h"

#include "syntax/template.h"
#include "utils/field_info.h"

namespace kestrow::make_varule {

namespace {

// A fixed-size field, validated when it is read at its offset in the companion.
TokenStream fixed_getter(const TokenTree& ule_name, const utils::FieldInfo& f) {
    static const Template t{R"(
        $vis fn $getter(&self) -> ::kestrow::ule::LazyFixed<'a, $ty> {
            self.0.fixed(::core::mem::offset_of!($ule_name, $acc))
        }
    )"};
    auto getter = f.getter();
    return t.expand({{"vis", f.field->vis.tokens},
                     {"getter", getter},
                     {"ty", f.field->ty.tokens},
                     {"ule_name", ule_name},
                     {"acc", f.accessor}});
}

// What the getter of a variable-size field returns: a lazy list for a
// `VarKestRow`, a lazy map for a `KestMap`, any other type (an optional one
// among them) validated whole.
TokenStream unsized_view(const UnsizedFieldKind& kind) {
    static const Template list{"::kestrow::vecs::LazyVarKestSlice<'a, $T>"};
    static const Template map{"::kestrow::ule::Lazy<'a, $vty>"};
    static const Template whole{"&'a $vty"};
    using Kind = UnsizedFieldKind::Kind;
    if (kind.optional()) return whole.expand({{"vty", kind.varule_ty()}});
    if (kind.kind == Kind::VarKestRow && kind.type())
        return list.expand({{"T", kind.type()->tokens}});
    if (kind.kind == Kind::KestMap) return map.expand({{"vty", kind.varule_ty()}});
    return whole.expand({{"vty", kind.varule_ty()}});
}

// Variable-size field `i`, checked as its view needs. A single field keeps its
// own visibility, as in the companion; several are read through public
// getters there too.
TokenStream unsized_getter(const UnsizedField& f, size_t i, bool multi) {
    static const Template t{R"(
        $vis fn $getter(&self) -> ::kestrow::ule::LazyRead<$view> {
            self.0.field($i)
        }
    )"};
    static const Template pub{"pub"};
    auto view = unsized_view(f.kind);
    auto vis = multi ? pub.expand() : f.field.field->vis.tokens;
    auto getter = f.field.getter();
    auto index = int_literal(i, "usize");
    return t.expand({{"vis", vis}, {"getter", getter}, {"view", view}, {"i", index}});
}

// The view's name: `__KestrowLazy`, or the first of `__KestrowLazy_1`, ...
// that the user's struct and the companion's name do not use, so that their
// types keep meaning theirs inside the block that declares it.
TokenTree view_name(const Companion& c) {
    const TokenStream written = c.input.to_tokens();
    const TokenStream ule{c.ule_name};
    TokenTree name = TokenTree::ident("__KestrowLazy");
    for (size_t n = 1; names(written, name.text.view()) || names(ule, name.text.view()); ++n) {
        name = utils::suffixed_ident("__KestrowLazy", n, kCallSite);
    }
    return name;
}

}  // namespace

TokenStream make_lazy_impl(const Companion& c) {
    static const Template size_term{
        "+ ::core::mem::size_of::<<$ty as ::kestrow::ule::AsULE>::ULE>()"};
    TokenStream getters;
    TokenStream fixed_len;
    for (const auto& f : c.sized) {
        append(getters, fixed_getter(c.ule_name, f));
        size_term.expand_into(fixed_len, {{"ty", f.field->ty.tokens}});
    }
    const auto& fields = c.unsized.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        append(getters, unsized_getter(fields[i], i, fields.size() > 1));
    }
    static const Template t{R"(
        #[allow(dead_code, missing_docs)]
        const _: () = {
            #[derive(Clone, Copy)]
            $vis struct $view<'a>($fields) $bounds;
            impl<'a> ::core::ops::Deref for $view<'a> $bounds {
                type Target = $fields;
                fn deref(&self) -> &Self::Target {
                    &self.0
                }
            }
            impl<'a> $view<'a> $bounds {
                $getters
            }
            impl ::kestrow::ule::OpenLazy for $ule_name $bounds {
                type Lazy<'a> = $view<'a>;
                fn open_lazy(bytes: &[::core::primitive::u8]) -> ::kestrow::ule::LazyRead<$view<'_>> {
                    ::kestrow::ule::LazyFields::open(bytes, 0 $fixed_len).map($view)
                }
            }
        };
    )"};
    static const Template lazy_fields{"::kestrow::ule::LazyFields<'a, $ule_name, $n, $format>"};
    auto n = int_literal(fields.size(), "usize");
    auto lazy =
        lazy_fields.expand({{"ule_name", c.ule_name}, {"n", n}, {"format", c.unsized.format()}});
    return t.expand({{"vis", c.input.vis.tokens},
                     {"fields", lazy},
                     {"bounds", c.bounds},
                     {"getters", kestrow::move(getters)},
                     {"ule_name", c.ule_name},
                     {"fixed_len", kestrow::move(fixed_len)},
                     {"view", view_name(c)}});
}

}  // namespace kestrow::make_varule
