/*
 * Drives the engine through its C functions: token streams are encoded to bytes, passed to
 * kestrow_expand, and the returned buffer is copied, released with kestrow_free and decoded again.
 * The results are compared with what the C++ entry gives for the same tokens. The tests also
 * separate two sorts of failure: bad input comes back with status KESTROW_OK and a compile error
 * as its tokens, while an unknown kind or a null output pointer gives KESTROW_INTERNAL_ERROR.
 */
#include "lib/kestrow_engine.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/entry.h"
#include "lib/wire.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"

namespace kestrow {
namespace {

// One call through the ABI, with the buffer copied out and released.
struct Answer {
    std::uint32_t status;
    // On KESTROW_OK, the operations followed by their texts; on an internal error, the bare
    // message.
    std::string bytes;
    std::size_t ops = 0;  // the plan's operations, ahead of its texts
};

Answer call(std::uint32_t kind, const std::vector<std::uint8_t>& arg,
            const std::vector<std::uint8_t>& item) {
    std::uint8_t* out = nullptr;
    std::size_t out_len = 0;
    std::size_t ops = 0;
    std::uint32_t status = kestrow_expand(kind, arg.data(), arg.size(), item.data(), item.size(),
                                          &out, &out_len, &ops);
    EXPECT_NE(out, nullptr);
    // The copy has to be made before kestrow_free, which takes the buffer back together with the
    // length it was returned with.
    Answer answer{status, std::string(reinterpret_cast<const char*>(out), out_len), ops};
    kestrow_free(out, out_len);
    return answer;
}

TokenStream output_of(const Answer& answer) {
    EXPECT_EQ(answer.status, KESTROW_OK) << answer.bytes;
    // An operation is four 32-bit words, 16 bytes, so with 3 operations the texts start at byte
    // 48.
    const std::size_t op_bytes = 16 * answer.ops;
    // EXPECT_EQ doesn't stop the function, so a failed call must leave here before its message is
    // read as operations.
    if (answer.status != KESTROW_OK || answer.bytes.size() < op_bytes) return {};
    std::vector<std::uint32_t> ops(4 * answer.ops);
    // Copied into a vector of words because a string's bytes needn't be aligned for 32-bit reads.
    std::memcpy(ops.data(), answer.bytes.data(), op_bytes);
    return bridge::unplan(ops.data(), answer.ops, std::string_view(answer.bytes).substr(op_bytes));
}

// Writes the nested input directly as bytes, without building a token stream that deep: deep(3) is
// three opening records, then three bytes of 4 to match them.
std::vector<std::uint8_t> deep(int depth) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < depth; ++i) {
        std::uint8_t begin[] = {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        out.insert(out.end(), std::begin(begin), std::end(begin));
    }
    out.insert(out.end(), depth, 4);
    return out;
}

TEST(CAbi, ExpandsWhatTheEntryExpands) {
    TokenStream item = lex_fixed("#[repr(C, packed)] struct S { a: u8 }");
    TokenStream arg = lex_fixed("SULE");
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        // The same number serves as the ABI's kind and, cast, as the MacroKind, so this also holds
        // the two numberings together.
        TokenStream expected = expand(static_cast<MacroKind>(kind), arg, item);
        EXPECT_EQ(output_of(call(kind, wire::encode(arg), wire::encode(item))),
                  bridge::as_rebuilt(expected))
            << kind;
    }
}

// The message of the lone compile error in `output`, or "" when it is not one.
std::string error_message(const TokenStream& output) {
    // `::core::compile_error! { "..." }` is eight tokens: four colons, two names, the `!` at index
    // 6 and the group at index 7, which must hold just the message.
    if (output.size() != 8 || !output[6].is_punct('!') || output[7].stream.size() != 1) return "";
    // The text of a string literal, so the quotes are part of what is returned.
    return to_std(output[7].stream[0].text);
}

// A one-letter raw field name goes to the bridge as a raw identifier from
// both attribute macros, which re-emit the field.
TEST(CAbi, OneLetterRawFieldNameExpands) {
    const struct {
        MacroKind kind;
        const char* item;
    } cases[] = {
        {MacroKind::MakeULE, "struct S { r#a: u8 }"},
        {MacroKind::MakeVarULE, "struct S { r#a: u8, r#b: String }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Answer answer = call(static_cast<std::uint32_t>(c.kind), wire::encode(lex_fixed("SULE")),
                             wire::encode(lex_fixed(c.item)));
        ASSERT_EQ(answer.status, KESTROW_OK);
        std::string raw;
        for (std::size_t n = 0; n < answer.ops; ++n) {
            std::uint32_t op[4];
            std::memcpy(op, answer.bytes.data() + 16 * n, sizeof op);
            // A repeated name goes over as a copy, which this skips, so `raw` lists each built raw
            // name once. Its offset counts from the end of the operations, hence the 16 *
            // answer.ops.
            if (op[0] == KESTROW_OP_RAW_IDENT)
                raw += answer.bytes.substr(16 * answer.ops + op[2], op[3]) + " ";
        }
        // Each built once, copied after.
        EXPECT_EQ(raw, c.kind == MacroKind::MakeULE ? "a " : "a b ");
        TokenStream output = output_of(answer);
        EXPECT_EQ(error_message(output), "");
        EXPECT_NE(test::norm(output).find(test::norm(c.item)), std::string::npos);
    }
}

TEST(CAbi, UndecodableInputIsACompileErrorNotAFailure) {
    const std::vector<std::uint8_t> truncated{0, 1, 0};
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        // output_of also expects KESTROW_OK, so the decoding error has to arrive as ordinary
        // output tokens.
        TokenStream output = output_of(call(kind, wire::encode(lex_fixed("N")), truncated));
        EXPECT_EQ(error_message(output), "\"malformed token stream\"") << kind;
    }
}

TEST(CAbi, NestingTooDeepIsReportedInTheFrameOrder) {
    const auto item = wire::encode(lex_fixed("struct S { a: u8 }"));
    // Kept as tokens because it is used twice: encoded for the call, and parsed directly to get
    // the expected error.
    const auto not_an_item = lex_fixed("fn f() {}");
    const auto name = wire::encode(lex_fixed("Name"));

    // In the item, for every kind.
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        std::string message = error_message(output_of(call(kind, name, deep(1000))));
        EXPECT_NE(message.find("nest too deeply"), std::string::npos) << kind;
    }
    // In the argument of a good item.
    std::string message = error_message(output_of(call(2, deep(1000), item)));
    EXPECT_NE(message.find("nest too deeply"), std::string::npos);
    // In the argument of a bad item: the item's error wins.
    EXPECT_EQ(output_of(call(3, deep(1000), wire::encode(not_an_item))),
              bridge::as_rebuilt(parse_item(not_an_item).error().to_compile_error()));
}

TEST(CAbi, InternalFailureIsStatusOneWithTheMessage) {
    // Kinds 0 to 3 are used above; 9 is none of them. The answer is read from `bytes` directly
    // since it holds no operations to decode.
    Answer answer = call(9, {}, {});
    EXPECT_EQ(answer.status, KESTROW_INTERNAL_ERROR);
    EXPECT_EQ(answer.bytes, "internal error: unknown macro kind 9");
}

TEST(CAbi, NullPointersAreSafe) {
    std::uint8_t* out = nullptr;
    std::size_t out_len = 0;
    std::size_t ops = 0;
    // A null input of length 0 counts as an empty stream, and the call still hands back a buffer
    // that has to be released.
    EXPECT_EQ(kestrow_expand(0, nullptr, 0, nullptr, 0, &out, &out_len, &ops), KESTROW_OK);
    ASSERT_NE(out, nullptr);
    kestrow_free(out, out_len);
    EXPECT_EQ(kestrow_expand(0, nullptr, 0, nullptr, 0, nullptr, &out_len, &ops),
              KESTROW_INTERNAL_ERROR);
    EXPECT_EQ(kestrow_expand(0, nullptr, 0, nullptr, 0, &out, &out_len, nullptr),
              KESTROW_INTERNAL_ERROR);
    kestrow_free(nullptr, 0);
}

}  // namespace
}  // namespace kestrow
