// kestrow-expand: prints a Rust source file with the uses of kestrow_derive's
// macros expanded. See `kestrow-expand --help`.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/cpp_views.h"
#include "cli/diagnostic.h"
#include "cli/expand_source.h"
#include "cli/input.h"

namespace {

// The input was read, but expanding it or emitting the C++ views reported errors.
constexpr int kExpansionFailed = 1;
// Bad arguments or unreadable input: nothing has gone to stdout.
constexpr int kUnusable = 2;

void write(std::FILE* to, const std::string& text) { std::fwrite(text.data(), 1, text.size(), to); }

// The file's name without folders and extension, as a C++ identifier.
std::string default_namespace(const std::optional<std::string>& path) {
    if (!path) return "kestrow_views";
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept.
    std::string stem = path->substr(path->find_last_of("/\\") + 1);
    // Cuts at the first dot: `src/my-types.test.rs` leaves `my-types`, which the loop turns into
    // `my_types`.
    stem = stem.substr(0, stem.find('.'));
    for (char& c : stem) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) c = '_';
    }
    // `.rs` leaves an empty stem and `3d.rs` one that starts with a digit; neither can be an
    // identifier.
    if (stem.empty() || (stem[0] >= '0' && stem[0] <= '9')) stem = "kestrow_views";
    return stem;
}

int emit_cpp(const kestrow::cli::Arguments& args, const std::string& text) {
    const std::string name = args.path ? *args.path : "<stdin>";
    const std::string ns = args.cpp_namespace ? *args.cpp_namespace : default_namespace(args.path);
    kestrow::cli::CppViews views = kestrow::cli::emit_cpp_views(text, name, ns);
    for (const std::string& error : views.errors) {
        write(stderr, "error: " + error + "\n");
    }
    // The header is withheld on any error, so stdout stays empty.
    if (!views.errors.empty()) return kExpansionFailed;
    write(stdout, views.header);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrow::cli;
    ParsedArguments parsed = parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.arguments) {
        write(stderr, render_plain_error(parsed.error));
        write(stderr, "\nFor more information, try `kestrow-expand --help`.\n");
        return kUnusable;
    }
    const Arguments& args = *parsed.arguments;
    // Answered before any input is read, so neither flag waits on stdin; help wins over version.
    if (args.help) {
        write(stdout, kHelpText);
        return 0;
    }
    if (args.version) {
        write(stdout, kVersionText);
        return 0;
    }

    Input input = read_input(args.path);
    if (!input.text) {
        write(stderr, render_plain_error(input.error));
        return kUnusable;
    }

    // Returns before the options are built: args.format is not consulted here.
    if (args.emit_cpp) return emit_cpp(args, *input.text);
    ExpandOptions options;
    options.file_name = args.path ? *args.path : "<stdin>";
    if (args.format) options.formatter = rustfmt_formatter();
    ExpandResult result = expand_source(*input.text, options);

    write(stdout, result.output);
    // stdout may be buffered; flushing first keeps the output ahead of the diagnostics when both
    // streams share a destination.
    std::fflush(stdout);
    write(stderr, result.diagnostics);
    // The output is written even with errors, so only the status and stderr tell.
    return result.errors > 0 ? kExpansionFailed : 0;
}
