#include "syntax/template.h"
#include "ule/derive.h"

namespace kestrow::ule {

Vec<TokenStream> make_ule_fields(const Vec<utils::FieldInfo>& fields) {
    // The field's docs describe its unaligned counterpart too; its other
    // attributes stay behind: they belong to the user's field.
    static const Template ule_field{"$docs $vis $setter <$T as ::kestrow::ule::AsULE>::ULE"};
    Vec<TokenStream> out;
    out.reserve(fields.size());
    for (const auto& info : fields) {
        TokenStream docs = info.docs();
        TokenStream setter = info.setter();
        out.push_back(ule_field.expand({{"docs", docs},
                                        {"vis", info.field->vis.tokens},
                                        {"setter", setter},
                                        {"T", info.field->ty.tokens}}));
    }
    return out;
}

}  // namespace kestrow::ule
