/*
 * Turns the words of the command line into an Arguments value or a one-line error, and holds the
 * help and version texts. One pass from left to right sets flags and takes at most one input path,
 * and the first unusable word ends it with an error. Options may stand before or after the path.
 * Help and version are only recorded as flags here, so acting on them is left to the caller.
 */
#include "cli/arguments.h"

namespace kestrow::cli {

const char* const kHelpText = R"(kestrow-expand: show what kestrow_derive's macros write

Usage: kestrow-expand [--no-format] [FILE]
       kestrow-expand --emit-cpp [--cpp-namespace NAME] [FILE]

Reads a Rust source file (standard input when FILE is absent or `-`) and
prints it with every use of the four kestrow_derive macros expanded, as the
compiler would expand them:

  #[derive(ULE)], #[derive(VarULE)]
      the item stays, without that entry in its derive list (the attribute
      goes when the list is left empty), and the derive's output follows it;
  #[make_ule(Name)], #[make_varule(Name)]
      the attribute's output replaces the item, and derives of ours on the
      items it writes are expanded too.

A macro is recognised by the last segment of its path however it is
imported (`ULE`, `kestrow_derive::ULE`, `kestrow_derive::make_ule`, ...), on
structs, enums and unions at any depth of inline modules. Everything else in
the file is printed byte for byte as it was.

The expansion is formatted with `rustfmt` when it is on the PATH, and
printed in a plain readable layout otherwise.

With --emit-cpp it prints a C++17 header instead: a view class for each
type the four macros store (named as the stored form: `PlayerULE` for
`#[make_varule(PlayerULE)] struct Player`), an `enum class` for each
`make_ule` enum, read with the header-only reader in include/kestrow/. The
views go into namespace NAME (default: the file's name without extension,
or `kestrow_views`). A field whose type has no C++ view is an error naming
the type and the field.

Options:
  --no-format   do not run rustfmt
  --emit-cpp    print C++ views of the stored types
  --cpp-namespace NAME
                the namespace of the C++ views
  -h, --help    print this help
  -V, --version print the version

Errors go to standard error as rustc prints them (`error: MESSAGE`,
` --> file:line:column`, the source line with carets under the span); the
`compile_error!` an expansion writes stays in the printed output.

Exit status:
  0  every macro expanded
  1  an expansion failed, or the input has a lexical error
  2  unusable arguments, or the input cannot be read (or is not UTF-8)

Example:
  kestrow-expand src/lib.rs > expanded.rs
  cat src/types.rs | kestrow-expand --no-format
)";

const char* const kVersionText = "kestrow-expand 0.1.0\n";

ParsedArguments parse_arguments(const std::vector<std::string>& args) {
    Arguments parsed;
    // Set by the first `--`. Each option branch tests it, so every later word falls through to the
    // path branches: `-- --no-format` names a file called `--no-format`.
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--no-format") {
            parsed.format = false;
        } else if (!options_done && arg == "--emit-cpp") {
            parsed.emit_cpp = true;
        } else if (!options_done && arg == "--cpp-namespace") {
            // The value is the next word, so there has to be one and it may not be empty. This
            // test is also what keeps the `++i` below inside the list.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                return {std::nullopt, "`--cpp-namespace` needs a name"};
            }
            parsed.cpp_namespace = args[++i];
        } else if (!options_done && (arg == "-h" || arg == "--help")) {
            parsed.help = true;
        } else if (!options_done && (arg == "-V" || arg == "--version")) {
            parsed.version = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            // The length test in this condition lets a lone `-` through to the path branches,
            // since it stands for standard input.
            return {std::nullopt, "unknown option `" + arg + "`"};
        } else if (parsed.path) {
            return {std::nullopt,
                    "more than one input file given (`" + *parsed.path + "` and `" + arg + "`)"};
        } else if (arg.empty()) {
            return {std::nullopt, "the input file name is empty"};
        } else {
            parsed.path = arg;
        }
    }
    // `-` stays an ordinary path until the loop is over, so that it counts as an input file: `-
    // a.rs` is refused as two files. Only now does it become the absent path that means standard
    // input.
    if (parsed.path && *parsed.path == "-") parsed.path.reset();
    ParsedArguments result;
    result.arguments = std::move(parsed);
    return result;
}

}  // namespace kestrow::cli
