// kestrow-expand's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrow::cli {

struct Arguments {
    std::optional<std::string> path;           // absent: standard input
    bool format = true;                        // false with --no-format
    bool emit_cpp = false;                     // --emit-cpp: C++ views instead of the expansion
    std::optional<std::string> cpp_namespace;  // --cpp-namespace NAME
    bool help = false;
    bool version = false;
};

struct ParsedArguments {
    std::optional<Arguments> arguments;
    std::string error;  // set when `arguments` is absent
};

// `args` without the program name.
ParsedArguments parse_arguments(const std::vector<std::string>& args);

extern const char* const kHelpText;
extern const char* const kVersionText;

}  // namespace kestrow::cli
