// The C++ validators on every example of FORMAT.md: what the runtime writes is
// accepted and what it refuses is refused, as cpp/oracle/tests/format_examples.rs
// checks of the Rust side on the same blocks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kinds.h"

namespace {

using namespace kestrow_tests;
using Blocks = std::map<std::string, std::vector<std::byte>>;

// Only a pointer and a length are handed over, so the vector must stay alive and unresized while
// the result is in use.
kestrow::bytes view(const std::vector<std::byte>& b) { return {b.data(), b.size()}; }

// The ```hex NAME blocks of the document, `#` starting a comment.
Blocks hex_blocks(std::istream& in) {
    Blocks out;
    std::string line;
    // The outer loop looks for an opening fence and the inner one reads on from the same stream to
    // the closing fence, so a block's lines are never taken for openings.
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. The prefix is 7 characters long, hence the substr(7) that leaves the name.
        if (line.rfind("```hex ", 0) != 0) continue;
        // The entry is created before any byte is read, so a block without bytes is still
        // recorded, as an empty vector. A second block of the same name would append to the first.
        std::vector<std::byte>& bytes = out[line.substr(7)];
        // The closing fence must be the whole line; a trailing space would let the block run on
        // into the text after it.
        while (std::getline(in, line) && line != "```") {
            // Without a # find returns npos and the whole line is kept. From 01 ff # two, the
            // words 01 and ff remain and give two bytes. A word that is not hex makes std::stoi
            // throw, which fails the test rather than skipping the word.
            std::istringstream words(line.substr(0, line.find('#')));
            std::string byte;
            while (words >> byte) bytes.push_back(std::byte(std::stoi(byte, nullptr, 16)));
        }
    }
    return out;
}

using Strs = kestrow::var_kest_slice<std::string_view>;
using Strs16 = kestrow::var_kest_slice<std::string_view, kestrow::index16>;
using U32s = kestrow::kest_slice<std::uint32_t>;
using OptionU32 = kestrow::option<std::uint32_t>;
using OptionOptionU8 = kestrow::option<kestrow::option<std::uint8_t>>;
using OptionStr = kestrow::option_var<std::string_view>;
using NamesById = kestrow::stored_map<U32s, Strs>;
using IdsByName = kestrow::stored_map<Strs, kestrow::kest_slice<std::uint16_t>>;
using FlagsBySigned =
    kestrow::stored_map<kestrow::kest_slice<std::int8_t>, kestrow::kest_slice<bool>>;

// The document's keys joined with its values as a map.
bool map_from_keys(kestrow::bytes keys, const Blocks& blocks) {
    // The keys come from the example being judged, the values from the map_values block, whatever
    // the example. from_parts runs only once both lists have parsed, so a refusal can come from
    // either list or from the join. A document without map_values makes at() throw.
    const auto ids = U32s::parse(keys);
    const auto values = Strs::parse(view(blocks.at("map_values")));
    return ids && values && kestrow::kest_map<U32s, Strs>::from_parts(*ids, *values);
}

// Adapts a validator that needs only its own bytes to the two-argument signature of Example. The
// validator is a template argument, so each instance is a plain function and its address fits the
// table.
template <validator valid>
bool alone(kestrow::bytes b, const Blocks&) {
    return valid(b);
}

// valid computes a verdict from the example's bytes, with all the blocks at hand for a case that
// needs a second one; accepted is the verdict the document promises.
struct Example {
    bool (*valid)(kestrow::bytes, const Blocks&);
    bool accepted;
};

// Keyed by block name. The same validator often appears with both verdicts, as for bool and
// bool_refused, so a validator that accepts or refuses everything cannot pass. Fixed-size elements
// go through fixed_list and variable-size values through one. Adding a block to the document means
// adding a row here, and removing one means removing its row.
const std::map<std::string, Example>& examples() {
    static const std::map<std::string, Example> table = {
        {"u16", {alone<fixed_list<std::uint16_t>>, true}},
        {"i32", {alone<fixed_list<std::int32_t>>, true}},
        {"u128", {alone<fixed_list<kestrow::u128>>, true}},
        {"bool", {alone<fixed_list<bool>>, true}},
        {"bool_refused", {alone<fixed_list<bool>>, false}},
        {"char", {alone<fixed_list<char32_t>>, true}},
        {"char_surrogate", {alone<fixed_list<char32_t>>, false}},
        {"char_too_big", {alone<fixed_list<char32_t>>, false}},
        {"enum", {alone<fixed_list<shapes::Tone>>, true}},
        {"enum_refused", {alone<fixed_list<shapes::Tone>>, false}},
        {"make_ule_struct", {alone<fixed_list<shapes::PointULE>>, true}},
        {"make_ule_nested", {alone<fixed_list<shapes::MarkULE>>, true}},
        {"make_ule_nested_refused", {alone<fixed_list<shapes::MarkULE>>, false}},
        {"derive_ule", {alone<fixed_list<shapes::Header>>, true}},
        {"kest_slice", {alone<fixed_list<std::uint16_t>>, true}},
        {"kest_slice_refused", {alone<fixed_list<std::uint16_t>>, false}},
        {"var_kest_slice_empty", {alone<one<Strs>>, true}},
        {"var_kest_slice_32", {alone<one<Strs>>, true}},
        {"var_kest_slice_16", {alone<one<Strs16>>, true}},
        {"var_kest_slice_count_0", {alone<one<Strs16>>, false}},
        {"var_kest_slice_short_index", {alone<one<Strs16>>, false}},
        {"var_kest_slice_decreasing", {alone<one<Strs16>>, false}},
        {"var_kest_slice_past_data", {alone<one<Strs16>>, false}},
        {"var_kest_slice_element", {alone<one<Strs16>>, false}},
        {"make_varule_one", {alone<one<shapes::NoteULE>>, true}},
        {"make_varule_16", {alone<one<shapes::MixedULE>>, true}},
        {"make_varule_32", {alone<one<shapes::LabelULE>>, true}},
        {"make_varule_past_data", {alone<one<shapes::MixedULE>>, false}},
        {"make_varule_field", {alone<one<shapes::MixedULE>>, false}},
        {"multi_fields_past_data", {alone<one<kestrow::multi_fields<3>>>, false}},
        {"derive_varule", {alone<one<shapes::Tagged>>, true}},
        {"map_keys", {map_from_keys, true}},
        {"map_values", {alone<one<Strs>>, true}},
        {"map_keys_unsorted", {map_from_keys, false}},
        {"map_keys_repeated", {map_from_keys, false}},
        {"option", {alone<fixed_list<OptionU32>>, true}},
        {"option_nested", {alone<fixed_list<OptionOptionU8>>, true}},
        {"option_tag", {alone<fixed_list<OptionU32>>, false}},
        {"option_none_payload", {alone<fixed_list<OptionU32>>, false}},
        {"option_payload", {alone<fixed_list<kestrow::option<char32_t>>>, false}},
        {"option_nested_refused", {alone<fixed_list<OptionOptionU8>>, false}},
        {"option_var", {alone<one<OptionStr>>, true}},
        {"option_var_empty", {alone<one<OptionStr>>, true}},
        {"option_var_none", {alone<one<OptionStr>>, true}},
        {"option_var_tag", {alone<one<OptionStr>>, false}},
        {"option_var_tag_2", {alone<one<OptionStr>>, false}},
        {"option_var_payload", {alone<one<OptionStr>>, false}},
        {"option_record", {alone<one<shapes::EntryULE>>, true}},
        {"option_record_refused", {alone<one<shapes::EntryULE>>, false}},
        {"stored_map", {alone<one<NamesById>>, true}},
        {"stored_map_empty", {alone<one<NamesById>>, true}},
        {"stored_map_str", {alone<one<IdsByName>>, true}},
        {"stored_map_signed", {alone<one<FlagsBySigned>>, true}},
        {"stored_map_signed_unsorted", {alone<one<FlagsBySigned>>, false}},
        {"stored_map_repeated", {alone<one<NamesById>>, false}},
        {"stored_map_values_short", {alone<one<NamesById>>, false}},
        {"stored_map_past_end", {alone<one<NamesById>>, false}},
        {"make_varule_map", {alone<one<shapes::RosterULE>>, true}},
    };
    return table;
}

// The table and the document are compared in both directions: each block needs a case, and each
// case needs a block.
TEST(ReaderFormat, EveryExampleOfTheDocumentGetsItsVerdict) {
    std::ifstream in(KESTROW_FORMAT_MD);
    // Stops here when the document cannot be opened, so that the cause is reported instead of one
    // missing block for every case.
    ASSERT_TRUE(in) << KESTROW_FORMAT_MD;
    const Blocks blocks = hex_blocks(in);
    for (const auto& [name, bytes] : blocks) {
        const auto example = examples().find(name);
        // An unknown block is recorded as a failure and skipped, so the end iterator is not
        // dereferenced and one run reports every problem.
        if (example == examples().end()) {
            ADD_FAILURE() << name << ": no case in this test";
            continue;
        }
        // The name is added to the message because the two booleans alone would not tell which
        // example failed.
        EXPECT_EQ(example->second.valid(view(bytes), blocks), example->second.accepted) << name;
    }
    // Without this loop a block renamed or dropped from the document would leave its case unused,
    // and the test would still pass.
    for (const auto& [name, example] : examples()) {
        EXPECT_TRUE(blocks.count(name)) << name << ": not in the document";
    }
}

}  // namespace
