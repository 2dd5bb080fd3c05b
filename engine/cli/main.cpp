// kestrow-expand: prints a Rust source file with the uses of kestrow_derive's
// macros expanded. See `kestrow-expand --help`.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/diagnostic.h"
#include "cli/expand_source.h"
#include "cli/input.h"

namespace {

// Exit codes: 1 when the expansion reported errors, 2 when the arguments or the input could not be
// used.
constexpr int kExpansionFailed = 1;
constexpr int kUnusable = 2;

// Passes the size along, so text with NUL bytes is written whole.
void write(std::FILE* to, const std::string& text) { std::fwrite(text.data(), 1, text.size(), to); }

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
    // Help is tested before version, so it wins when both are set.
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

    ExpandOptions options;
    options.file_name = args.path ? *args.path : "<stdin>";
    if (args.format) options.formatter = rustfmt_formatter();
    ExpandResult result = expand_source(*input.text, options);

    // The output is printed even when there were errors; those show in the diagnostics and the
    // exit code.
    write(stdout, result.output);
    // stdout may be buffered, so flushing it here puts the output ahead of the diagnostics when
    // both streams share a destination.
    std::fflush(stdout);
    write(stderr, result.diagnostics);
    return result.errors > 0 ? kExpansionFailed : 0;
}
