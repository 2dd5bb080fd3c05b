/*
 * Turns a dataless enum into the Rust tokens of its one-byte companion, or into the first error
 * found. The entry point checks the repr and that variants exist, then reads every discriminant
 * into a range without holes plus a list of values in variant order. That list is later paired
 * with the variants by index to write match arms. If no variant is conditionally compiled,
 * validation is a range comparison; otherwise it is a match whose arms carry the variants' own
 * conditions. Small builders each expand one template, and the entry point joins their output.
 */
#include "make_ule/enum_impl.h"

#include "base/format.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/error.h"
#include "syntax/literal.h"
#include "syntax/parser.h"
#include "syntax/template.h"
#include "utils/repr_info.h"

namespace kestrow::make_ule {

namespace {

Error error_at(const char* message, SpanRange span) { return Error(message, span); }

// The smallest and largest discriminant.
struct DiscriminantRange {
    // Both ends are inclusive, so an enum with a single variant has min equal to max.
    uint8_t min = 0;
    uint8_t max = 0;
    Vec<uint8_t> values;  // each variant's, in order
};

// The separator goes before every element but the first, so 2 and 3 give "[2, 3]", and an empty
// list gives "[]".
String list_of(const Vec<unsigned>& values) {
    String text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0) text += ", ";
        text += to_string(values[i]);
    }
    return text + "]";
}

// One pass checks each variant and collects its value, then a second looks for holes. Variants
// under a cfg count like the others, since their conditions are not evaluated here. Two variants
// may share a value, as alternatives under opposite cfgs do: the value is simply marked twice, and
// both entries stay in the list.
Result<DiscriminantRange> read_discriminants(const Item& item, const Vec<Variant>& variants) {
    Optional<unsigned> min;
    Optional<unsigned> max;
    // Indexed by discriminant, which the 0 to 255 check below keeps inside the array.
    bool used[256] = {};
    Vec<uint8_t> values;
    for (const auto& variant : variants) {
        if (variant.fields.kind != Fields::Kind::Unit) {
            return error_at("#[make_ule] can only be applied to enums with dataless variants",
                            variant.span);
        }
        if (!variant.discriminant) {
            return error_at("#[make_ule] must be applied to enums with explicit discriminants",
                            variant.span);
        }
        const auto value = get_expr_int(*variant.discriminant);
        if (!value) {
            return error_at(
                "#[make_ule] must be applied to enums with explicit integer discriminants",
                SpanRange::of(*variant.discriminant));
        }
        // Must run on the 64-bit value, before the narrowing casts: 256 cast to a byte would
        // become 0 and pass as a valid discriminant.
        if (*value > 255) {
            return error_at("#[make_ule] only supports discriminants from 0 to 255", variant.span);
        }
        const auto n = static_cast<unsigned>(*value);
        // Pushed once per variant, duplicates included, because discriminant_arms looks values up
        // by the variant's position.
        values.push_back(static_cast<uint8_t>(n));
        if (!min || *min >= n) min = n;
        if (!max || *max < n) max = n;
        used[n] = true;
    }
    // The values strictly between the smallest and the largest that no
    // variant has, in order.
    Vec<unsigned> missing;
    // For discriminants 0, 1 and 4 this tries 1, 2 and 3 and reports 2 and 3. The counter is wider
    // than a byte, so a minimum of 255 starts it at 256 and the loop ends at once instead of
    // wrapping to 0.
    for (unsigned v = min ? *min + 1 : 0; max && v < *max; ++v) {
        if (!used[v]) missing.push_back(v);
    }
    if (!missing.empty()) {
        return Error(
            "#[make_ule] must be applied to enums with discriminants filling the range from a "
            "minimum to a maximum; could not find " +
                list_of(missing),
            item.span());
    }
    // Both dereferences need at least one variant to have been read; make_ule_enum_impl turns away
    // empty enums before calling. The casts lose nothing, as each value was checked to be at most
    // 255.
    return DiscriminantRange{static_cast<uint8_t>(*min), static_cast<uint8_t>(*max),
                             kestrow::move(values)};
}

// The pieces of an attribute argument list between top-level commas.
Vec<TokenStream> split_commas(const TokenStream& tokens) {
    // A parenthesised group is a single token tree, so commas inside it do not split: `any(a, b),
    // cfg(c)` gives two pieces.
    Vec<TokenStream> pieces;
    pieces.emplace_back();
    for (const TokenTree& tt : tokens) {
        if (tt.is_punct(',')) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(tt);
        }
    }
    // Drops the empty piece left by a trailing comma, and makes empty input give no pieces at all.
    // An empty piece between two commas is kept.
    if (pieces.back().empty()) pieces.pop_back();
    return pieces;
}

// The configuration parts of `cfg_attr(pred, attrs...)`'s arguments: `pred`
// with the `cfg(..)` attributes among `attrs`, nested `cfg_attr`s reduced the
// same way. Empty when nothing configures.
TokenStream cfg_parts_of_cfg_attr(const TokenStream& args) {
    auto pieces = split_commas(args);
    // Piece 0 is the predicate, so fewer than two pieces means there is no attribute to look at.
    if (pieces.size() < 2) return {};
    TokenStream kept;
    for (size_t i = 1; i < pieces.size(); ++i) {
        const TokenStream& attr = pieces[i];
        // Only a name followed directly by a parenthesised group can be `cfg(..)` or
        // `cfg_attr(..)`. Others, such as `inline` with one token or `doc = "x"` with three, say
        // nothing about whether the variant exists.
        if (attr.size() != 2 || !attr[1].is_group(Delimiter::Parenthesis)) continue;
        TokenStream piece;
        if (attr[0].is_ident("cfg")) {
            piece = attr;
        } else if (attr[0].is_ident("cfg_attr")) {
            TokenStream inner = cfg_parts_of_cfg_attr(attr[1].stream);
            // A nested `cfg_attr` that holds no configuration is dropped whole, so it does not
            // make the variant look conditional.
            if (inner.empty()) continue;
            piece.push_back(attr[0]);
            piece.push_back(
                TokenTree::group(Delimiter::Parenthesis, kestrow::move(inner), attr[1].span));
        } else {
            continue;
        }
        // The comma comes before each piece, the first included, so that the list can be appended
        // straight to the predicate: `unix, inline, cfg(a)` is reduced to `unix, cfg(a)`.
        append(kept, TokenTree::punct_token(','));
        append(kept, kestrow::move(piece));
    }
    if (kept.empty()) return {};
    TokenStream out = pieces[0];
    append(out, kestrow::move(kept));
    return out;
}

// The attributes that decide whether a variant is compiled, to be put on the
// match arm of its discriminant so that the arm is compiled exactly when the
// variant is.
TokenStream configuration_of(const Variant& variant) {
    TokenStream out;
    for (const Attribute& attr : variant.attrs) {
        // Passes over everything but a one-segment path with parenthesised arguments, so `#[doc =
        // "x"]` or `#[tool::cfg(x)]` never reaches the name tests below.
        if (attr.args != Attribute::Args::Delimited ||
            attr.args_delimiter != Delimiter::Parenthesis || attr.path.leading_colon ||
            attr.path.segments.size() != 1) {
            continue;
        }
        const TokenTree& name = attr.path.segments[0].ident;
        if (name.is_ident("cfg")) {
            append(out, attr.tokens);
        } else if (name.is_ident("cfg_attr")) {
            // Copying the attribute whole would also put things like `doc` or `serde` settings on
            // a match arm, so it is rebuilt from its configuration parts alone.
            TokenStream args = cfg_parts_of_cfg_attr(attr.args_tokens);
            if (args.empty()) continue;
            TokenStream inner{name, TokenTree::group(Delimiter::Parenthesis, kestrow::move(args))};
            append(out, TokenTree::punct_token('#'));
            append(out, TokenTree::group(Delimiter::Bracket, kestrow::move(inner)));
        }
    }
    return out;
}

// `pattern => result,` for every variant, each arm under its variant's
// configuration.
TokenStream discriminant_arms(const Vec<Variant>& variants, const Vec<uint8_t>& values,
                              const TokenStream& result) {
    static const Template arm{"$cfg $value => $result,"};
    TokenStream out;
    // Requires one value per variant in the same order, as read_discriminants returns them. A
    // variant with value 3 under `#[cfg(a)]` and the result `{}` becomes `#[cfg(a)] 3u8 => {},`.
    for (size_t i = 0; i < variants.size(); ++i) {
        const TokenStream cfg = configuration_of(variants[i]);
        const TokenTree value = int_literal(values[i], "u8");
        arm.expand_into(out, {{"cfg", cfg}, {"value", value}, {"result", result}});
    }
    return out;
}

TokenStream companion_struct(const TokenTree& name, const TokenTree& ule_name, const Item& item,
                             bool skip_ord) {
    static const Template tmpl{R"(
        #[repr(transparent)]
        #[derive(::core::marker::Copy, ::core::clone::Clone, ::core::cmp::PartialEq, ::core::cmp::Eq)]
        $ord
        #[doc = $doc]
        $vis struct $ule_name(::kestrow::ule::Discriminant<$name>);
    )"};
    static const Template ord{"#[derive(::core::cmp::Ord, ::core::cmp::PartialOrd)]"};
    // With skip_ord the placeholder expands to nothing, and the companion gets no ordering impls
    // here.
    const TokenStream ord_tokens = skip_ord ? TokenStream{} : ord.expand();
    const TokenTree doc =
        string_literal("[`ULE`](kestrow::ule::ULE) type for [`" + name.text + "`]");
    return tmpl.expand({{"ord", ord_tokens},
                        {"doc", doc},
                        {"vis", item.vis.tokens},
                        {"ule_name", ule_name},
                        {"name", name}});
}

// Whether some variant is compiled only under a configuration, so that the
// discriminants that exist may leave holes in the range.
bool any_configured(const Vec<Variant>& variants) {
    for (const Variant& variant : variants) {
        // A `cfg_attr` that only adds documentation or the like yields no tokens, so such an enum
        // still gets the range check.
        if (!configuration_of(variant).empty()) return true;
    }
    return false;
}

// The discriminants fill `min..=max`: every byte is checked against the range,
// a block at a time by the runtime. One byte, as a record's field check
// passes, is compared here, so that the check does not depend on the
// runtime's function being inlined into the record's validator.
// What `Fault::find` says of a byte the validator refused.
TokenStream locate_fault(const TokenTree& name) {
    // Expands to a method, not a free function: both ULE impl builders splice it into the body of
    // their impl block.
    static const Template tmpl{R"(
        fn locate_fault(bytes: &[::core::primitive::u8], _: &mut ::kestrow::ule::Locator) -> ::kestrow::ule::Reason {
            ::kestrow::ule::not_a_discriminant(bytes, $name)
        }
    )"};
    return tmpl.expand({{"name", string_literal(name.ident_name())}});
}

// Correct only when every variant is always compiled, since it accepts each byte between the
// bounds. An empty slice takes the `_` arm along with the longer ones.
TokenStream range_ule_impl(const TokenTree& ule_name, const DiscriminantRange& range,
                           const TokenStream& locate) {
    static const Template tmpl{R"(
        unsafe impl ::kestrow::ule::ULE for $ule_name {
            const ANY_BYTES_VALID: ::core::primitive::bool = $every_byte;

            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                let valid = match *bytes {
                    [byte] => ($min..=$max).contains(&byte),
                    _ => ::kestrow::__kestrow_internal_reexport::bytes_in_range(bytes, $min, $max),
                };
                if valid {
                    ::core::result::Result::Ok(())
                } else {
                    ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>())
                }
            }
            $locate
        }
    )"};
    const TokenTree min = int_literal(range.min, "u8");
    const TokenTree max = int_literal(range.max, "u8");
    // Only the full range 0 to 255 leaves no byte to refuse; a range of 0 to 254 already gives
    // false.
    const TokenTree every_byte =
        TokenTree::ident(range.min == 0 && range.max == 255 ? "true" : "false");
    return tmpl.expand({{"ule_name", ule_name},
                        {"every_byte", every_byte},
                        {"min", min},
                        {"max", max},
                        {"locate", locate}});
}

// Some discriminants may be compiled out: each byte is matched against the
// arms of the variants that are compiled.
TokenStream match_ule_impl(const TokenTree& ule_name, const TokenStream& valid_arms,
                           const TokenStream& locate) {
    // The wildcard arm has to stay because compiled-out arms leave bytes unmatched. When the arms
    // cover all 256 values it can never be reached, hence the allow. An empty slice skips the loop
    // and is valid.
    static const Template tmpl{R"(
        unsafe impl ::kestrow::ule::ULE for $ule_name {
            #[inline]
            fn validate_bytes(bytes: &[::core::primitive::u8]) -> ::core::result::Result<(), ::kestrow::ule::UleError> {
                for byte in bytes {
                    match *byte {
                        $valid_arms
                        #[allow(unreachable_patterns)]
                        _ => return ::core::result::Result::Err(::kestrow::ule::UleError::parse::<Self>()),
                    }
                }
                ::core::result::Result::Ok(())
            }
            $locate
        }
    )"};
    return tmpl.expand({{"ule_name", ule_name}, {"valid_arms", valid_arms}, {"locate", locate}});
}

// The companion holds the discriminant of a value of the enum; the validator
// and `new_from_u8` admit only bytes that are discriminants, so reading one
// back is a value of the enum.
TokenStream as_ule_impl(const TokenTree& name, const TokenTree& ule_name) {
    // The cast to u8 relies on read_discriminants having refused variants with fields, and the
    // transmute on the `repr(u8)` check, which makes the enum exactly one byte.
    static const Template tmpl{R"(
        impl ::kestrow::ule::AsULE for $name {
            type ULE = $ule_name;
            #[inline]
            fn to_unaligned(self) -> Self::ULE {
                $ule_name(unsafe { ::kestrow::ule::Discriminant::new_unchecked(self as ::core::primitive::u8) })
            }
            #[inline]
            fn from_unaligned(other: Self::ULE) -> Self {
                unsafe { ::core::mem::transmute::<::core::primitive::u8, Self>(other.0.get()) }
            }
        }
    )"};
    return tmpl.expand({{"name", name}, {"ule_name", ule_name}});
}

// The arms supplied here must evaluate to an Option of the enum, unlike the empty ones
// match_ule_impl takes. The dead_code allow keeps crates that never call the method free of a
// warning.
TokenStream new_from_u8_impl(const TokenTree& name, const TokenStream& valid_arms) {
    static const Template tmpl{R"(
        impl $name {
            #[doc = $line1]
            #[doc = $line2]
            #[allow(dead_code)]
            pub(crate) fn new_from_u8(value: ::core::primitive::u8) -> ::core::option::Option<Self> {
                match value {
                    $valid_arms
                    #[allow(unreachable_patterns)]
                    _ => ::core::option::Option::None,
                }
            }
        }
    )"};
    const TokenTree line1 =
        raw_string_literal(" Attempt to construct the value from its corresponding integer,");
    const TokenTree line2 = raw_string_literal(" returning `None` if not possible");
    return tmpl.expand(
        {{"name", name}, {"line1", line1}, {"line2", line2}, {"valid_arms", valid_arms}});
}

}  // namespace

// Returns 64 bits rather than a byte so that 256 still comes back as a number, and
// read_discriminants can report it as out of range instead of as not an integer.
Optional<uint64_t> get_expr_int(const TokenStream& expr) {
    auto literal = parse_literal(expr);
    if (!literal) return nullopt;
    return integer_literal_value(literal->text);
}

Result<TokenStream> make_ule_enum_impl(const TokenTree& name, const TokenTree& ule_name,
                                       const Item& item, const Vec<Variant>& variants,
                                       const utils::KestRowAttrs& attrs) {
    // Comes first because the generated casts and transmutes all assume a one-byte enum.
    if (!utils::ReprInfo::compute(item.attrs).repr_u8) {
        return Error("#[make_ule] can only be applied to #[repr(u8)] enums", item.span());
    }
    // Has to precede read_discriminants, which has no minimum or maximum to return without
    // variants.
    if (variants.empty()) {
        return Error("#[make_ule] cannot be applied to empty enums", item.span());
    }
    auto range = read_discriminants(item, variants);
    if (!range) return range.error();

    static const Template accept{"{}"};
    // The names `value` and `Self` resolve inside new_from_u8, where these tokens end up, so
    // renaming that method's parameter means changing this template too.
    static const Template some_value{R"(
        ::core::option::Option::Some(unsafe { ::core::mem::transmute::<::core::primitive::u8, Self>(value) })
    )"};
    TokenStream out = companion_struct(name, ule_name, item, attrs.skip_ord);
    const TokenStream locate = locate_fault(name);
    // A range check would accept the byte of a variant that was compiled out, and reading it back
    // would produce an enum value that does not exist. With 0, 1 and 2 where 1 is under a disabled
    // cfg, the match refuses 1.
    if (any_configured(variants)) {
        append(out,
               match_ule_impl(ule_name, discriminant_arms(variants, range->values, accept.expand()),
                              locate));
    } else {
        append(out, range_ule_impl(ule_name, *range, locate));
    }
    append(out, as_ule_impl(name, ule_name));
    // Uses match arms in both cases, so conversion from an integer follows the variants'
    // configuration as well.
    append(out,
           new_from_u8_impl(name, discriminant_arms(variants, range->values, some_value.expand())));
    return out;
}

}  // namespace kestrow::make_ule
