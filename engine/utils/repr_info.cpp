#include "utils/repr_info.h"

#include "syntax/parser.h"
#include "syntax/template.h"

namespace kestrow::utils {

namespace {

// Only the plain word `repr`: `core::repr` or `repr::<X>` is some other attribute.
bool is_repr(const Attribute& attr) { return attr.path.is_word("repr"); }

void note_word(ReprInfo& info, const TokenTree& word) {
    if (word.is_ident("C") || word.is_ident("c")) {
        info.repr_c = true;
    } else if (word.is_ident("transparent")) {
        info.repr_transparent = true;
    } else if (word.is_ident("packed")) {
        info.repr_packed = true;
    } else if (word.is_ident("u8")) {
        info.repr_u8 = true;
    }
}

}  // namespace

ReprInfo ReprInfo::compute(const Vec<Attribute>& attrs) {
    ReprInfo info;
    for (const Attribute& attr : attrs) {
        if (!is_repr(attr)) continue;
        // A list we cannot read (`packed(2)`, `align(8)`) counts for nothing, not even
        // its plain words: the layout it asks for is not one we know to be byte-exact.
        auto list = IdentListAttribute::parse(attr);
        if (!list) continue;
        for (const TokenTree& word : list->idents) note_word(info, word);
    }
    return info;
}

Result<IdentListAttribute> IdentListAttribute::parse(const Attribute& attr) {
    if (attr.args != Attribute::Args::Delimited || attr.args_delimiter != Delimiter::Parenthesis) {
        return Error("expected a parenthesised list of identifiers", attr.span());
    }
    auto idents = parse_ident_list(attr.args_tokens);
    if (!idents) return idents.error();
    return IdentListAttribute{kestrow::move(idents).value()};
}

TokenStream repr_for(const Fields& fields) {
    static const Template transparent{"transparent"};
    static const Template c_packed{"C, packed"};
    return fields.size() == 1 ? transparent.expand() : c_packed.expand();
}

TokenStream semi_for(const Fields& fields) {
    static const Template semi{";"};
    return fields.kind == Fields::Kind::Tuple ? semi.expand() : TokenStream{};
}

}  // namespace kestrow::utils
