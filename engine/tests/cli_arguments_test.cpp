// kestrow-expand's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/std_bridge.h"

namespace kestrow::cli {
namespace {

struct ArgumentsCase {
    std::vector<std::string> args;
    // Empty when no file is named, which covers both no argument at all and `-`.
    std::optional<std::string> path;
    bool format;
    bool help;
};

TEST(CliArguments, ReadsTheFileAndTheFlags) {
    // The flags work on either side of the path. After `--` nothing is a flag any more, so
    // `--no-format` becomes the path and formatting stays on.
    const ArgumentsCase cases[] = {
        {{}, std::nullopt, true, false},
        {{"-"}, std::nullopt, true, false},
        {{"src/lib.rs"}, "src/lib.rs", true, false},
        {{"--no-format", "a.rs"}, "a.rs", false, false},
        {{"a.rs", "--no-format"}, "a.rs", false, false},
        {{"--", "--no-format"}, "--no-format", true, false},
        {{"-h"}, std::nullopt, true, true},
        {{"x.rs", "--help"}, "x.rs", true, true},
    };
    for (const ArgumentsCase& c : cases) {
        ParsedArguments parsed = parse_arguments(c.args);
        // Fatal, because the lines below dereference `arguments`.
        ASSERT_TRUE(parsed.arguments) << parsed.error;
        EXPECT_EQ(parsed.arguments->path, c.path);
        EXPECT_EQ(parsed.arguments->format, c.format);
        EXPECT_EQ(parsed.arguments->help, c.help);
    }
}

TEST(CliArguments, RejectsWhatItCannotUse) {
    // A second path is refused even after `--`, and an empty argument isn't taken as a path. No
    // case may be an empty list, since the message below uses args.front().
    const std::vector<std::string> cases[] = {
        {"--bogus"}, {"-x"}, {"a.rs", "b.rs"}, {""}, {"--", "a.rs", "b.rs"}};
    for (const auto& args : cases) {
        ParsedArguments parsed = parse_arguments(args);
        EXPECT_FALSE(parsed.arguments) << args.front();
        EXPECT_FALSE(parsed.error.empty());
    }
    EXPECT_EQ(parse_arguments({"--bogus"}).error, "unknown option `--bogus`");
}

}  // namespace
}  // namespace kestrow::cli
