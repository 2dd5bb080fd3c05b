#include "make_ule/enum_impl.h"

#include <set>
#include <string>

#include "syntax/error.h"
#include "syntax/parser.h"
#include "syntax/template.h"
#include "utils/repr_info.h"

namespace kestrow::make_ule {

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of an integer literal's source text ("0x1F", "1_000u16"), or
// absent when the text is not an integer literal or does not fit in 64 bits.
std::optional<std::uint64_t> integer_literal_value(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    unsigned base = 10;
    std::size_t pos = 0;
    if (text.size() > 1 && text[0] == '0') {
        switch (text[1]) {
            case 'x': base = 16; pos = 2; break;
            case 'o': base = 8; pos = 2; break;
            case 'b': base = 2; pos = 2; break;
            default: break;
        }
    }
    std::uint64_t value = 0;
    bool any_digit = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '_') continue;
        // A hex literal's letters are digits; elsewhere a letter starts the suffix.
        const int digit = (base == 16 || (c >= '0' && c <= '9')) ? digit_value(c) : -1;
        if (digit < 0) break;
        if (static_cast<unsigned>(digit) >= base) return std::nullopt;
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / base) return std::nullopt;
        value = value * base + static_cast<std::uint64_t>(digit);
        any_digit = true;
    }
    if (!any_digit) return std::nullopt;
    const std::string_view suffix = text.substr(pos);
    if (base == 10 && !suffix.empty()) {
        // `1.5`, `1e3` and `1f32` are float literals.
        const char c = suffix[0];
        if (c == '.' || c == 'e' || c == 'E' || c == 'f') return std::nullopt;
    }
    return value;
}

Error error_at(const char* message, SpanRange span) { return Error(message, span); }

// The smallest and largest discriminant.
struct DiscriminantRange {
    std::uint8_t min = 0;
    std::uint8_t max = 0;
};

std::string list_of(const std::set<unsigned>& values) {
    std::string text = "[";
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it != values.begin()) text += ", ";
        text += std::to_string(*it);
    }
    return text + "]";
}

Result<DiscriminantRange> read_discriminants(const Item& item, const std::vector<Variant>& variants) {
    std::optional<unsigned> min;
    std::optional<unsigned> max;
    // Values between 1 and max that no variant has used yet.
    std::set<unsigned> unused;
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
            return error_at("#[make_ule] must be applied to enums with explicit integer discriminants",
                            SpanRange::of(*variant.discriminant));
        }
        if (*value > 255) {
            return error_at("#[make_ule] only supports discriminants from 0 to 255", variant.span);
        }
        const auto n = static_cast<unsigned>(*value);
        if (!min || *min >= n) min = n;
        if (!max || *max < n) {
            for (unsigned v = max ? *max + 1 : 1; v < n; ++v) unused.insert(v);
            max = n;
        }
        unused.erase(n);
    }
    std::set<unsigned> missing;
    for (unsigned v : unused) {
        if (v > *min) missing.insert(v);
    }
    if (!missing.empty()) {
        return Error(
            "#[make_ule] must be applied to enums with discriminants filling the range from a "
            "minimum to a maximum; could not find " +
                list_of(missing),
            item.span());
    }
    return DiscriminantRange{static_cast<std::uint8_t>(*min), static_cast<std::uint8_t>(*max)};
}

TokenStream companion_struct(const TokenTree& name, const TokenTree& ule_name, const Item& item,
                             bool skip_ord) {
    static const Template tmpl{R"(
        #[repr(transparent)]
        #[derive(Copy, Clone, PartialEq, Eq)]
        $ord
        #[doc = $doc]
        $vis struct $ule_name(u8);
    )"};
    static const Template ord{"#[derive(Ord, PartialOrd)]"};
    const TokenStream ord_tokens = skip_ord ? TokenStream{} : ord.expand();
    const TokenTree doc = string_literal("[`ULE`](kestrow::ule::ULE) type for " + name.text);
    return tmpl.expand(
        {{"ord", ord_tokens}, {"doc", doc}, {"vis", item.vis.tokens}, {"ule_name", ule_name}});
}

TokenStream ule_impl(const TokenTree& ule_name, const TokenTree& min, const TokenTree& max) {
    static const Template tmpl{R"(
        unsafe impl kestrow::ule::ULE for $ule_name {
            #[inline]
            fn validate_bytes(bytes: &[u8]) -> Result<(), kestrow::ule::UleError> {
                for byte in bytes {
                    if !($min..=$max).contains(byte) {
                        return Err(kestrow::ule::UleError::parse::<Self>())
                    }
                }
                Ok(())
            }
        }
    )"};
    return tmpl.expand({{"ule_name", ule_name}, {"min", min}, {"max", max}});
}

// Both directions reinterpret the byte: the validator and `new_from_u8`
// admit only bytes that are discriminants.
TokenStream as_ule_impl(const TokenTree& name, const TokenTree& ule_name) {
    static const Template tmpl{R"(
        impl kestrow::ule::AsULE for $name {
            type ULE = $ule_name;
            fn to_unaligned(self) -> Self::ULE {
                unsafe { ::core::mem::transmute(self) }
            }
            fn from_unaligned(other: Self::ULE) -> Self {
                unsafe { ::core::mem::transmute(other) }
            }
        }
    )"};
    return tmpl.expand({{"name", name}, {"ule_name", ule_name}});
}

TokenStream new_from_u8_impl(const TokenTree& name, const TokenTree& min, const TokenTree& max) {
    static const Template tmpl{R"(
        impl $name {
            #[doc = $line1]
            #[doc = $line2]
            pub(crate) fn new_from_u8(value: u8) -> Option<Self> {
                if ($min..=$max).contains(&value) {
                    unsafe { Some(::core::mem::transmute(value)) }
                } else {
                    None
                }
            }
        }
    )"};
    const TokenTree line1 =
        raw_string_literal(" Attempt to construct the value from its corresponding integer,");
    const TokenTree line2 = raw_string_literal(" returning `None` if not possible");
    return tmpl.expand(
        {{"name", name}, {"line1", line1}, {"line2", line2}, {"min", min}, {"max", max}});
}

}  // namespace

std::optional<std::uint64_t> get_expr_int(const TokenStream& expr) {
    auto literal = parse_literal(expr);
    if (!literal) return std::nullopt;
    return integer_literal_value(literal->text);
}

TokenStream make_ule_enum_impl(const TokenTree& name, const TokenTree& ule_name, const Item& item,
                               const std::vector<Variant>& variants,
                               const utils::KestRowAttrs& attrs) {
    if (!utils::ReprInfo::compute(item.attrs).repr_u8) {
        return Error("#[make_ule] can only be applied to #[repr(u8)] enums", item.span())
            .to_compile_error();
    }
    if (variants.empty()) {
        return Error("#[make_ule] cannot be applied to empty enums", item.span()).to_compile_error();
    }
    auto range = read_discriminants(item, variants);
    if (!range) return range.error().to_compile_error();

    const TokenTree min = int_literal(range->min, "u8");
    const TokenTree max = int_literal(range->max, "u8");
    TokenStream out = companion_struct(name, ule_name, item, attrs.skip_ord);
    append(out, ule_impl(ule_name, min, max));
    append(out, as_ule_impl(name, ule_name));
    append(out, new_from_u8_impl(name, min, max));
    return out;
}

}  // namespace kestrow::make_ule
