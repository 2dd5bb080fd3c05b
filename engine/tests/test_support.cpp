/*
 * Turns Rust source text into tokens, items and normalised text that tests can compare, and
 * converts token streams to and from the flat forms the bridge uses. Source text passes through
 * lex_source, which keeps the span table beside the tokens because turning a span back into line
 * and column needs both. lex_source and parse_item_source record bad input as a gtest failure and
 * still return a value, so the calling test carries on after it. The golden-file helpers compare
 * text with a file on disk, and write that file first when blessing is on.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/layout.h"
#include "lib/kestrow_engine.h"
#include "lib/wire.h"
#include "syntax/error.h"
#include "syntax/grammar.h"
#include "syntax/parser.h"
#include "syntax/printer.h"

namespace kestrow {

Result<Type> parse_type(const TokenStream& tokens) {
    // The nesting check comes before the grammar is entered, so a stream it rejects is returned as
    // an error without being parsed.
    if (auto too_deep = check_nesting(tokens)) return *too_deep;
    parsing::Cursor c(tokens, SpanRange::of(kCallSite));
    Type ty;
    parsing::Grammar grammar;
    if (auto f = grammar.type(c, true, ty)) return *f;
    // The grammar stops after one type, so leftover tokens have to be turned into an error here.
    // Without this, `u8 u8` would pass as `u8`.
    if (!c.at_end()) return c.unexpected();
    return ty;
}

namespace wire {

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first, whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The records of lib/wire.h, as the bridge writes them.
void encode_into(const TokenStream& tokens, std::vector<uint8_t>& out) {
    // Tokens are written in source order, a group's contents between its opening and closing
    // records. A group carries no length, so the closing byte 4 is what ends it. `(a)` takes 25
    // bytes: 14 for the opening record, 10 for the identifier and 1 for the close.
    for (const TokenTree& tt : tokens) {
        switch (tt.kind) {
            case TokenTree::Kind::Group:
                out.push_back(3);
                out.push_back(static_cast<uint8_t>(tt.delimiter));
                put_u32(out, tt.span);
                put_u32(out, tt.open);
                put_u32(out, tt.close);
                encode_into(tt.stream, out);
                out.push_back(4);
                break;
            case TokenTree::Kind::Punct:
                out.push_back(1);
                put_u32(out, tt.span);
                out.push_back(static_cast<uint8_t>(tt.punct));
                out.push_back(tt.spacing == Spacing::Joint ? 1 : 0);
                break;
            default:
                // Identifiers and literals share one layout and differ in the tag, 0 or 2.
                out.push_back(tt.is_ident() ? 0 : 2);
                put_u32(out, tt.span);
                // The length counts bytes, not characters, and precedes the text, so the text
                // needs no terminator and may hold any byte.
                put_u32(out, static_cast<uint32_t>(tt.text.size()));
                out.insert(out.end(), tt.text.begin(), tt.text.end());
        }
    }
}

}  // namespace

std::vector<uint8_t> encode(const TokenStream& tokens) {
    std::vector<uint8_t> out;
    encode_into(tokens, out);
    return out;
}

}  // namespace wire

namespace bridge {

TokenStream unplan(const uint32_t* ops, size_t op_count, std::string_view texts) {
    // Tokens that a later copy may name by index. Identifiers and puncts are added, while
    // literals, groups and copies are not, so they take no index: after `a`, `1`, `+` the index of
    // `+` is 1.
    std::vector<TokenTree> built;
    // A stack of unfinished streams. The bottom one is the result and each open group adds one, so
    // a size of 1 means that no group is open.
    std::vector<TokenStream> open{TokenStream()};
    auto text = [&](uint32_t at, uint32_t len) -> std::string {
        // The offset is widened before the addition, so two large 32-bit values do not wrap to a
        // small sum where size_t is wider.
        EXPECT_LE(size_t(at) + len, texts.size());
        return std::string(texts.substr(at, len));
    };
    for (size_t n = 0; n < op_count; ++n) {
        // Every operation takes four words: its code, a span, and two operands whose meaning
        // depends on the code.
        const uint32_t* op = ops + 4 * n;
        TokenTree tt;
        switch (op[0]) {
            case KESTROW_OP_COPY:
                if (op[2] >= built.size()) {
                    ADD_FAILURE() << "copy of token " << op[2] << " of " << built.size();
                    return {};
                }
                open.back().push_back(built[op[2]]);
                continue;
            case KESTROW_OP_IDENT: {
                // As the bridge's `Ident::new`, which panics on a raw spelling.
                const std::string name = text(op[2], op[3]);
                EXPECT_NE(name.rfind("r#", 0), 0u) << "a raw identifier built plain: " << name;
                tt = TokenTree::ident(Text(name), op[1]);
                break;
            }
            case KESTROW_OP_RAW_IDENT:
                EXPECT_NE(op[3], 0u) << "an empty raw identifier";
                // The plan's text leaves out the prefix, which is added here: the text `type`
                // becomes the token `r#type`.
                tt = TokenTree::ident(Text("r#" + text(op[2], op[3])), op[1]);
                break;
            case KESTROW_OP_PUNCT:
                EXPECT_LE(op[3], 1u);
                tt = TokenTree::punct_token(static_cast<char>(op[2]),
                                            op[3] == 1 ? Spacing::Joint : Spacing::Alone, op[1]);
                break;
            case KESTROW_OP_LITERAL:
                open.back().push_back(TokenTree::literal(Text(text(op[2], op[3])), op[1]));
                continue;
            case KESTROW_OP_BEGIN: {
                EXPECT_LE(op[2], 3u);
                // The group goes into its parent while still empty, and its contents collect in a
                // new stream on top of the stack. Nothing reaches the parent until that stream is
                // popped, so the group is still the parent's last token when the end operation
                // fills it.
                TokenTree group =
                    TokenTree::group(static_cast<Delimiter>(op[2]), TokenStream(), op[1]);
                group.open = group.close = op[1];
                open.back().push_back(group);
                open.emplace_back();
                continue;
            }
            case KESTROW_OP_END: {
                // The bottom stream belongs to no group, so an end needs at least two streams on
                // the stack.
                if (open.size() < 2) {
                    ADD_FAILURE() << "end of no group";
                    return {};
                }
                // The contents are moved out before the pop, which destroys the stream they were
                // in.
                TokenStream inner = std::move(open.back());
                open.pop_back();
                open.back().back().stream = std::move(inner);
                continue;
            }
            default: ADD_FAILURE() << "operation " << op[0]; return {};
        }
        // The copy for `built` is taken first, because the next line moves the token away.
        built.push_back(tt);
        open.back().push_back(std::move(tt));
    }
    // A missing end is recorded but the outermost stream is still returned, with the unclosed
    // group left empty.
    EXPECT_EQ(open.size(), 1u) << "unterminated group";
    return std::move(open.front());
}

TokenStream as_rebuilt(TokenStream ts) {
    for (TokenTree& tt : ts) {
        // Leaves have no delimiters to change. Groups are handled at every depth by the recursive
        // call below.
        if (!tt.is_group()) continue;
        tt.open = tt.close = tt.span;
        tt.stream = as_rebuilt(std::move(tt.stream));
    }
    return ts;
}

}  // namespace bridge

}  // namespace kestrow

namespace kestrow::test {

Source lex_source(std::string_view text) {
    Source source;
    // The lexer fills the table that the tokens' spans index, so the two must stay together.
    auto lexed = lex(text, source.spans);
    if (!lexed) {
        ADD_FAILURE() << "lexical error in test input: " << lexed.error().message;
        return source;
    }
    source.tokens = std::move(lexed).value();
    return source;
}

ParsedItem parse_item_source(std::string_view text) {
    ParsedItem parsed{lex_source(text), Item{}};
    // The tokens are parsed from inside the result, which keeps their span table available for
    // locating errors in the item later.
    auto item = parse_item(parsed.source.tokens);
    if (!item) {
        ADD_FAILURE() << "parse failed for `" << text << "`: " << item.error().message;
    } else {
        parsed.item = std::move(item).value();
    }
    return parsed;
}

// Expected code goes through the same lexer and printer as real output, so differences in spacing
// or line breaks drop out on both sides.
std::string norm(std::string_view rust_text) { return to_std(to_string(lex_fixed(rust_text))); }
std::string norm(const TokenStream& tokens) { return to_std(to_string(tokens)); }

namespace {

std::string position(const SourcePos& pos) {
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

}  // namespace

std::optional<Diagnostic> find_compile_error(const TokenStream& output, const SpanTable& spans) {
    Vec<Error> found = find_compile_errors(output);
    // The failure does not end the function: the first error is still returned.
    if (found.size() > 1) ADD_FAILURE() << "more than one compile_error! in the output";
    if (found.empty()) return std::nullopt;
    const Error& error = found.front();
    return Diagnostic{to_std(error.message), position(spans[error.span.first].begin) + "-" +
                                                 position(spans[error.span.last].end)};
}

SourcePos position_at(std::string_view text, std::size_t offset) {
    SourcePos pos;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++pos.line;
            pos.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++pos.column;
        }
    }
    // The offset is stored as given, even when it lies past the end of the text and the count
    // above stopped there.
    pos.offset = static_cast<std::uint32_t>(offset);
    return pos;
}

std::string range_of(std::string_view text, std::string_view needle) {
    auto at = text.find(needle);
    if (at == std::string_view::npos) {
        ADD_FAILURE() << "range_of: `" << needle << "` not in the text";
        return "";
    }
    // The end is the position just after the needle's last byte: `cd` in `ab cd` gives 1:4-1:6.
    return position(position_at(text, at)) + "-" + position(position_at(text, at + needle.size()));
}

std::string case_name(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    // Starting as true puts an underscore between the index and the first word. A run of other
    // characters yields one underscore, and none at the end: index 3 with `a: u8` gives `3_a_u8`.
    bool gap = true;
    for (char c : text) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) {
            gap = true;
            continue;
        }
        // Tested before a possible underscore and a character are added, so a name of 47 can still
        // grow to 49. The index in front keeps names distinct when two texts are cut to the same
        // letters.
        if (name.size() >= 48) break;
        if (gap) name += '_';
        name += c;
        gap = false;
    }
    return name;
}

bool blessing() {
    const char* bless = std::getenv("KESTROW_BLESS");
    return bless != nullptr && std::string_view(bless) == "1";
}

std::string read_file(const std::string& path) {
    // Binary mode keeps line endings as they are on disk, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void expect_golden(const std::string& actual, const std::string& path) {
    const std::string full = std::string(KESTROW_TEST_DATA) + "/" + path;
    // Blessing does not skip the comparison: the file is read back below, so a write that failed
    // still fails the test.
    if (blessing()) {
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        write_file(full, actual);
    }
    const std::string expected = read_file(full);
    EXPECT_EQ(actual, expected) << "golden file tests/data/" << path
                                << (expected.empty() ? " is missing" : " differs")
                                << " (KESTROW_BLESS=1 rewrites it)";
}

std::string golden_expansion(std::string_view macro, std::string_view input,
                             const TokenStream& output) {
    std::string text = "// ";
    text += macro;
    text += "\n";
    std::size_t start = 0;
    // The bound is inclusive so that an empty last line is kept: `a\n` gives two comment lines,
    // and empty input gives one. After the last line `start` is size + 1, which ends the loop.
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        text += "// | ";
        text += input.substr(start, end - start);
        text += "\n";
        start = end + 1;
    }
    text += "\n";
    text += cli::layout(output);
    text += "\n";
    return text;
}

}  // namespace kestrow::test
