// The C++ views read back every fixture the Rust side wrote, field by field, and
// give the Rust validators' verdict on every damaged copy of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "dump.h"
#include "kinds.h"

namespace {

using namespace kestrow_tests;

// A file that cannot be opened records a failure and yields an empty vector. The check is EXPECT
// because ASSERT returns without a value and cannot be used in a function that returns one.
std::vector<std::byte> read_file(const std::string& name) {
    // Binary mode keeps the platform from translating line ends, which would change the bytes
    // under test.
    std::ifstream in(std::string(KESTROW_READER_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a vector.
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> out(chars.size());
    // The cast keeps the bit pattern where char is signed: a char of -1 becomes the byte 0xFF.
    std::transform(chars.begin(), chars.end(), out.begin(), [](char c) { return std::byte(c); });
    return out;
}

std::string expected(const std::string& name) {
    std::vector<std::byte> text = read_file(name + ".txt");
    std::string out(reinterpret_cast<const char*>(text.data()), text.size());
    // Drops one final newline, since the dumps end without one; any further newline stays and
    // would show as a difference.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

kestrow::bytes view(const std::vector<std::byte>& b) { return {b.data(), b.size()}; }

// The bytes stay in a local until str has finished, because the parsed view is read while the text
// is built. A refused fixture records a failure and gives an empty text instead of reading an
// empty optional.
template <class View>
std::string dump_one(const std::string& name) {
    std::vector<std::byte> bytes = read_file(name + ".bin");
    auto parsed = View::parse(view(bytes));
    EXPECT_TRUE(parsed.has_value()) << name;
    return parsed ? str(*parsed) : "";
}

// As dump_one, but prints the elements through list, with no record name around them.
template <class List>
std::string dump_list(const std::string& name) {
    std::vector<std::byte> bytes = read_file(name + ".bin");
    auto parsed = List::parse(view(bytes));
    EXPECT_TRUE(parsed.has_value()) << name;
    return parsed ? list(*parsed) : "";
}

using NamesById = kestrow::stored_map<kestrow::kest_slice<std::uint32_t>,
                                      kestrow::var_kest_slice<std::string_view>>;

TEST(ReaderFixtures, EveryFieldReadsBackAsTheRustSidePrintedIt) {
    // The name selects both files, NAME.bin to parse and NAME.txt to compare with. dump is an
    // instance of one of the two templates above, which fixes the view type for that fixture.
    struct Case {
        std::string name;
        std::string (*dump)(const std::string&);
    };
    const Case cases[] = {
        {"prims", dump_list<kestrow::kest_slice<shapes::PrimsULE>>},
        {"marks", dump_list<kestrow::kest_slice<shapes::MarkULE>>},
        {"headers", dump_list<kestrow::kest_slice<shapes::Header>>},
        {"note", dump_one<shapes::NoteULE>},
        {"doc", dump_one<shapes::DocULE>},
        {"doc_empty", dump_one<shapes::DocULE>},
        {"mixed", dump_one<shapes::MixedULE>},
        {"bundle", dump_one<shapes::Bundle>},
        {"drivers", dump_list<kestrow::var_kest_slice<shapes::DriverULE>>},
        {"map_values", dump_list<kestrow::kest_slice<std::uint32_t>>},
        {"slots", dump_list<kestrow::kest_slice<shapes::SlotULE>>},
        {"links", dump_list<kestrow::kest_slice<shapes::Link>>},
        {"entries", dump_list<kestrow::var_kest_slice<shapes::EntryULE>>},
        {"caption", dump_one<shapes::Caption>},
        {"atlas", dump_one<shapes::AtlasULE>},
        {"atlas_empty", dump_one<shapes::AtlasULE>},
        {"roster", dump_one<shapes::RosterULE>},
        {"directory", dump_one<shapes::Directory>},
        {"stored_maps", dump_list<kestrow::var_kest_slice<NamesById>>},
    };
    for (const Case& c : cases) EXPECT_EQ(c.dump(c.name), expected(c.name)) << c.name;
}

// Keys and values sit in separate files, and only from_parts ties the i-th key to the i-th value.
TEST(ReaderFixtures, TheMapJoinsItsListsAndFindsEveryKey) {
    std::vector<std::byte> keys = read_file("map_keys.bin"), values = read_file("map_values.bin");
    using Keys = kestrow::var_kest_slice<std::string_view, kestrow::index16>;
    using Values = kestrow::kest_slice<std::uint32_t>;
    auto map = kestrow::kest_map<Keys, Values>::from_parts(*Keys::parse(view(keys)),
                                                           *Values::parse(view(values)));
    ASSERT_TRUE(map);
    std::string text = "[";
    for (std::size_t i = 0; i < map->size(); ++i) {
        // The pairs are printed here by index, as key=value in brackets, because the expected text
        // has that form and not the braces and colons of the map's own str.
        text += (i ? "," : "") + str(map->keys()[i]) + "=" + str(map->values()[i]);
    }
    EXPECT_EQ(text + "]", expected("map_keys"));
    EXPECT_EQ(map->get(std::string_view("bea")), 20u);
    // b is a prefix of the stored key bea, so a lookup that compared only the shorter length would
    // wrongly find it.
    EXPECT_EQ(map->get(std::string_view("b")), std::nullopt);
    // Keys out of order, or lists of other lengths, make no map.
    EXPECT_FALSE((kestrow::kest_map<Values, Values>::from_parts(
        *Values::parse(view(values)), *Values::parse(view(values).sub(0, 8).value()))));
    // A copy is changed so that the original can still serve as the list of values. Bytes 0 and 4
    // are the first bytes of the first two 32-bit numbers, so the swap trades them between
    // neighbours while the length stays right; order alone is left to cause the refusal.
    std::vector<std::byte> unsorted = values;
    std::swap(unsorted[0], unsorted[4]);
    EXPECT_FALSE((kestrow::kest_map<Values, Values>::from_parts(*Values::parse(view(unsorted)),
                                                                *Values::parse(view(values)))));
}

// Every key the iteration gives is found at its place with its value; `absent` keys,
// around and between the stored ones, are not.
template <class Map, class Key>
void expect_lookups(const Map& map, const std::vector<Key>& absent) {
    // Counts along with the iteration, so find must return the position at which the iteration
    // gave the key.
    std::size_t i = 0;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(map.find(key), i) << str(key);
        const auto found = map.get(key);
        // ASSERT leaves the function before the empty optional is read, which is possible because
        // the function returns void.
        ASSERT_TRUE(found) << str(key);
        // Values are compared by their printed text, so a value type needs only a str overload and
        // no equality operator.
        EXPECT_EQ(str(*found), str(value));
        ++i;
    }
    // Catches an iteration that stops early, which the checks inside the loop could not notice.
    EXPECT_EQ(i, map.size());
    for (const Key& key : absent) EXPECT_FALSE(map.contains(key)) << str(key);
}

TEST(ReaderFixtures, StoredMapsFindEveryKeyTheyHold) {
    std::vector<std::byte> bytes = read_file("atlas.bin");
    const auto atlas = shapes::AtlasULE::parse(view(bytes));
    ASSERT_TRUE(atlas);
    expect_lookups(atlas->notes(), std::vector<std::uint32_t>{0, 3, 0xFFFFFFFF});
    // The last key holds a NUL, so its length of 3 is given; built from the literal alone it would
    // end after two bytes. It extends the two-byte sequence c3 a9 by one byte, and the key before
    // it is that sequence's first byte alone.
    expect_lookups(atlas->by_name(),
                   std::vector<std::string_view>{"", "A", "aa", "b", "zz", "\xc3",
                                                 std::string_view("\xc3\xa9\0", 3)});
    // One buffer supplies three keys, cut by offset and length: (0, 1) gives [1], (1, 3) gives
    // [0,0,0] and (4, 2) gives [255,0]. It must outlive the keys cut from it.
    const std::vector<std::byte> lists{std::byte(1), std::byte(0),   std::byte(0),
                                       std::byte(0), std::byte(255), std::byte(0)};
    using Bytes = kestrow::kest_slice<std::uint8_t>;
    const kestrow::bytes all = view(lists);
    expect_lookups(atlas->by_bytes(), std::vector<Bytes>{Bytes::unchecked(*all.sub(0, 1)),
                                                         Bytes::unchecked(*all.sub(1, 3)),
                                                         Bytes::unchecked(*all.sub(4, 2))});
    ASSERT_TRUE(atlas->codes());
    // Negative keys test the signed order: -128 is stored as 0x80, which as an unsigned byte would
    // sort after 1 instead of before it.
    expect_lookups(*atlas->codes(), std::vector<std::int8_t>{-127, -2, 1, 126});
    // Compared with true rather than tested by EXPECT_TRUE, which would pass for any key found,
    // even one whose value is false.
    EXPECT_EQ(atlas->codes()->get(std::int8_t{-128}), true);

    // Reusing the vector replaces the bytes the atlas view reads, so every check on atlas must
    // come before this line.
    bytes = read_file("roster.bin");
    const auto roster = shapes::RosterULE::parse(view(bytes));
    ASSERT_TRUE(roster);
    // The empty vector names its type so that Key can be deduced; no absent key is tried for this
    // map.
    expect_lookups(roster->by_tone(), std::vector<shapes::Tone>{});
    EXPECT_EQ(roster->by_tone().get(shapes::Tone::Mid), std::string_view(""));

    bytes = read_file("directory.bin");
    const auto directory = shapes::Directory::parse(view(bytes));
    ASSERT_TRUE(directory);
    expect_lookups(directory->names(), std::vector<std::string_view>{"", "w", "xy", "z"});
}

// The demo's file as a reader in another program opens it: the header, the two
// chunks, the ids joined with the records.
TEST(ReaderFixtures, TheDemosFileOpensAndEveryPlayerReadsBack) {
    std::vector<std::byte> bytes = read_file("demo.bin");
    auto file = demo::DataFile::parse(view(bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header().magic(), 0x5453454Bu);  // "KEST"
    std::optional<kestrow::bytes> keys, records;
    // The loop does not stop at a match, so the chunks may come in any order and the last one with
    // a given tag is kept.
    for (demo::ChunkULE chunk : file->chunks()) {
        if (chunk.tag() == 0x5359454Bu) keys = chunk.data().as_bytes();     // "KEYS"
        if (chunk.tag() == 0x53434552u) records = chunk.data().as_bytes();  // "RECS"
    }
    // Both chunks must be present before the optionals are dereferenced for the join.
    ASSERT_TRUE(keys && records);
    using Ids = kestrow::kest_slice<std::uint32_t>;
    using Records = kestrow::var_kest_slice<demo::PlayerULE>;
    auto map =
        kestrow::kest_map<Ids, Records>::from_parts(*Ids::parse(*keys), *Records::parse(*records));
    ASSERT_TRUE(map);
    // The header states the number of records on its own, so this ties it to what the chunks hold.
    EXPECT_EQ(map->size(), file->header().records());
    EXPECT_EQ(list(map->values()), expected("demo"));
    for (demo::PlayerULE player : map->values()) {
        auto found = map->get(player.id());
        ASSERT_TRUE(found);
        // Compares addresses, not contents: the lookup must return the very record in the file
        // that the iteration gave, not one that is merely equal.
        EXPECT_EQ(found->as_bytes().data(), player.as_bytes().data());
    }
    // The standard algorithms over the views.
    const auto scores = map->values()[0].scores();
    // The type of the starting value sets the type of the sum; a plain 0 would add up in int.
    const std::uint64_t points =
        std::accumulate(scores.begin(), scores.end(), std::uint64_t{0},
                        [](std::uint64_t sum, demo::ScoreULE s) { return sum + s.points(); });
    EXPECT_GT(points, 0u);
    // Valid indexes end at size() - 1, so this first one past the end must give no value rather
    // than read beyond the list.
    EXPECT_EQ(map->values().get(map->size()), std::nullopt);
}

// Two digits make one byte, so ff00 gives 0xFF and 0x00. The i + 1 bound ignores an odd last
// digit.
std::vector<std::byte> from_hex(const std::string& hex) {
    std::vector<std::byte> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::byte(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(ReaderVerdicts, EveryDamagedCopyGetsTheRustVerdict) {
    std::vector<std::byte> text = read_file("verdicts.txt");
    std::istringstream lines(std::string(reinterpret_cast<const char*>(text.data()), text.size()));
    std::string line;
    std::size_t checked = 0, refused = 0;
    while (std::getline(lines, line)) {
        // FILE KIND... OP ARGS... VERDICT: the kind may hold spaces.
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // Words are counted from the end because the kind has no fixed length. s takes an offset
        // and hex bytes, so with the verdict it is fourth from last; the other operation takes one
        // length and is third from last. For note NoteULE s 4 ff 0, there are six words and op is
        // 2.
        const bool set = w[w.size() - 4] == "s";
        const std::size_t op = w.size() - (set ? 4 : 3);
        std::string kind = w[1];
        // Puts the kind back together with single spaces, as the names in kinds() are spelled:
        // KestMapULE<i8, and bool> become one name again.
        for (std::size_t i = 2; i < op; ++i) kind += " " + w[i];
        // Read afresh for each line, so one line's damage does not carry over into the next.
        std::vector<std::byte> bytes = read_file(w[0] + ".bin");
        if (set) {
            std::vector<std::byte> value = from_hex(w[op + 2]);
            const std::size_t at = std::stoul(w[op + 1]);
            // A write past the end first grows the file with zero bytes: 4 bytes at offset 9 of a
            // 10-byte file make it 13 long. Without this the copy would run outside the vector.
            if (bytes.size() < at + value.size()) bytes.resize(at + value.size());
            std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // Cuts the file to the given length, or pads it with zeros when the length is greater.
            bytes.resize(std::stoul(w[op + 1]));
        }
        const auto validator = kinds().find(kind);
        // Ends the test on an unknown kind, since the next step calls through the iterator.
        ASSERT_NE(validator, kinds().end()) << kind;
        const bool verdict = w.back() == "1";
        EXPECT_EQ(validator->second(view(bytes)), verdict) << line;
        ++checked;
        refused += !verdict;
    }
    // These floors keep an empty or shortened verdicts file from passing with little checked, and
    // make sure refusals are well represented among the lines.
    EXPECT_GT(checked, 1000u);
    EXPECT_GT(refused, 100u);
}

}  // namespace
