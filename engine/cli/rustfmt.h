// Formatting through the `rustfmt` on the PATH, fed on its standard input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrow::cli {

// Whether an executable named `rustfmt` is in one of the PATH's folders.
bool rustfmt_on_path();

struct RustfmtResult {
    std::optional<std::string> text;  // the formatted text, when rustfmt exited 0
    std::string error;                // otherwise why not: its first line of complaint
};

// Runs `rustfmt --edition 2021` on `source`.
RustfmtResult run_rustfmt(std::string_view source);

}  // namespace kestrow::cli
