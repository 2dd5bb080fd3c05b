// Reading the input: a file, or all of standard input, as UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrow::cli {

struct Input {
    std::optional<std::string> text;
    std::string error;  // rustc's wording, e.g. "couldn't read `x.rs`: No such file or directory"
};

// Absent `path`: standard input.
Input read_input(const std::optional<std::string>& path);

bool is_valid_utf8(std::string_view text);

}  // namespace kestrow::cli
