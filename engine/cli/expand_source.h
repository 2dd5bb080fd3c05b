// kestrow-expand's core: a Rust source file in, the same file with every
// use of our four macros expanded out, and the errors as rustc prints them.
#pragma once

#include <string>
#include <string_view>

#include "cli/item_expansion.h"
#include "cli/render.h"

namespace kestrow::cli {

struct ExpandOptions {
    std::string file_name = "<stdin>";  // as diagnostics name the file
    Expander expander;     // empty: kestrow::expand; may be called from several threads at once
    Formatter formatter;   // empty: the readable layout, unformatted
    unsigned threads = 0;  // for the expansions; 0: one per core
};

struct ExpandResult {
    std::string output;       // the expanded file; empty after a lexical error
    std::string diagnostics;  // errors and warnings, for standard error
    int errors = 0;           // lexical errors and failed expansions
    int expanded = 0;         // annotated items found
};

ExpandResult expand_source(std::string_view source, const ExpandOptions& options = {});

// The formatter running the rustfmt on the PATH, or an empty one when there
// is none.
Formatter rustfmt_formatter();

}  // namespace kestrow::cli
