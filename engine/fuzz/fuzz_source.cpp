// Rust-like source text lexed and handed to each of the four macros: the
// engine must answer every token stream the lexer produces with an expansion
// or a compile error, never a crash or an internal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/entry.h"
#include "syntax/error.h"
#include "syntax/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line, if any, is the attribute argument; the rest the item.
    auto newline = text.find('\n');
    std::string_view arg_text = newline == std::string_view::npos ? "" : text.substr(0, newline);
    std::string_view item_text =
        newline == std::string_view::npos ? text : text.substr(newline + 1);

    kestrow::SpanTable spans;
    auto item = kestrow::lex(item_text, spans);
    auto arg = kestrow::lex(arg_text, spans);
    if (!item || !arg) return 0;
    for (auto kind : {kestrow::MacroKind::DeriveULE, kestrow::MacroKind::DeriveVarULE,
                      kestrow::MacroKind::MakeULE, kestrow::MacroKind::MakeVarULE}) {
        if (kestrow::find_internal_error(kestrow::expand(kind, *arg, *item))) std::abort();
    }
    return 0;
}
