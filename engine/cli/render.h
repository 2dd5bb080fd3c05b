// Expansion output as text: the readable layout of its tokens, and when a
// formatter is given, that layout formatted. All pieces go through the
// formatter in one run, separated by marker comments, so that a large file
// costs one process.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrow::cli {

// Formats Rust source text: the text, or an error message.
struct Formatted {
    std::optional<std::string> text;
    std::string error;
};
using Formatter = std::function<Formatted(std::string_view)>;

// Replaces each piece (items, as the layout printed them) with its
// formatted text, without the trailing line break. Returns why formatting
// was given up, leaving the pieces as they were, or an empty string.
std::string format_pieces(std::vector<std::string>& pieces, const Formatter& format);

}  // namespace kestrow::cli
