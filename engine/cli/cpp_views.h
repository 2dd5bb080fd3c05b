// `kestrow-expand --emit-cpp`: a C++ header of views over the stored forms of a Rust
// file's types, read with the header-only reader in include/kestrow/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrow::cli {

struct CppViews {
    std::string header;               // empty when there are errors
    std::vector<std::string> errors;  // one line each, naming the item and field
};

// `source` is the Rust file, `name` how the header names it, `ns` the C++ namespace
// the views go into.
CppViews emit_cpp_views(std::string_view source, std::string_view name, std::string_view ns);

}  // namespace kestrow::cli
