// The demo's file opened and read in C++ through the generated views, beside the Rust
// runtime reading the same bytes (the oracle's static library, in release), in one
// binary: validating the records alone, and the whole scan (validate the file, join
// the ids with the records, read every field). Two sizes: one that stays in the L2
// cache, one larger than the L3 cache. scripts/bench-reader.sh runs it and prints the
// ratio of the medians.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "demo_types.hpp"
#include "kestrow_oracle.h"

namespace {

constexpr std::uint32_t magic = 0x5453454B;        // "KEST"
constexpr std::uint32_t keys_tag = 0x5359454B;     // "KEYS"
constexpr std::uint32_t records_tag = 0x53434552;  // "RECS"
constexpr std::uint8_t version = 1;

using Ids = kestrow::kest_slice<std::uint32_t>;
using Records = kestrow::var_kest_slice<demo::PlayerULE>;

std::optional<kestrow::bytes> chunk(const demo::DataFile& file, std::uint32_t tag) {
    for (demo::ChunkULE c : file.chunks()) {
        if (c.tag() == tag) return c.data().as_bytes();
    }
    return std::nullopt;
}

// What the oracle's demo_scan computes, through the C++ views.
std::optional<std::uint64_t> scan(kestrow::bytes bytes) {
    const auto file = demo::DataFile::parse(bytes);
    if (!file) return std::nullopt;
    const demo::FileHeader header = file->header();
    if (header.magic() != magic || header.version() != version) return std::nullopt;
    const auto keys = chunk(*file, keys_tag), records = chunk(*file, records_tag);
    if (!keys || !records) return std::nullopt;
    auto ids = Ids::parse(*keys);
    auto players = Records::parse(*records);
    if (!ids || !players) return std::nullopt;
    const auto map = kestrow::kest_map<Ids, Records>::from_parts(*ids, *players);
    if (!map) return std::nullopt;
    std::uint64_t sum = 0;
    for (const demo::PlayerULE player : map->values()) {
        sum += player.id() + static_cast<std::uint64_t>(player.level());
        sum += player.name().size();
        for (const std::string_view club : player.clubs()) sum += club.size();
        for (const demo::ScoreULE score : player.scores()) sum += score.week() + score.points();
    }
    return sum;
}

// The demo's file of `records` players, and its records chunk.
struct Demo {
    std::vector<std::uint8_t> file;
    kestrow::bytes records;
};

const Demo& demo_of(std::size_t records) {
    static std::map<std::size_t, Demo> made;
    auto found = made.find(records);
    if (found != made.end()) return found->second;
    std::size_t len = 0;
    std::uint8_t* data = kestrow_oracle_demo_file(records, 7, &len);
    Demo d{std::vector<std::uint8_t>(data, data + len), {}};
    kestrow_oracle_free(data, len);
    const kestrow::bytes bytes(d.file.data(), d.file.size());
    // Both sides must read the same file the same way, or the figures compare nothing.
    const auto ours = scan(bytes);
    if (!ours || *ours != kestrow_oracle_demo_scan(d.file.data(), d.file.size())) {
        std::fprintf(stderr, "the C++ and Rust scans of the demo's file disagree\n");
        std::abort();
    }
    Demo& stored = made[records] = std::move(d);
    const kestrow::bytes file(stored.file.data(), stored.file.size());
    stored.records = *chunk(*demo::DataFile::parse(file), records_tag);
    return stored;
}

std::size_t records_kind() {
    for (std::size_t kind = 0; kind < kestrow_oracle_kinds(); ++kind) {
        if (std::string_view(kestrow_oracle_kind_name(kind)) == "VarKestSlice<PlayerULE>")
            return kind;
    }
    std::abort();
}

void ScanCpp(benchmark::State& state) {
    const Demo& d = demo_of(static_cast<std::size_t>(state.range(0)));
    const kestrow::bytes bytes(d.file.data(), d.file.size());
    for (auto _ : state) benchmark::DoNotOptimize(scan(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.file.size()));
}

void ScanRust(benchmark::State& state) {
    const Demo& d = demo_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrow_oracle_demo_scan(d.file.data(), d.file.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.file.size()));
}

void ValidateCpp(benchmark::State& state) {
    const Demo& d = demo_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Records::validate(d.records));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.records.size()));
}

void ValidateRust(benchmark::State& state) {
    const Demo& d = demo_of(static_cast<std::size_t>(state.range(0)));
    const std::size_t kind = records_kind();
    const auto* data = reinterpret_cast<const std::uint8_t*>(d.records.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrow_oracle_validate(kind, data, d.records.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.records.size()));
}

// About 95 bytes a record: 1,000 records stay in L2, 500,000 (47 MB) pass any L3.
#define SIZES Arg(1000)->Arg(500000)->Unit(benchmark::kMicrosecond)
BENCHMARK(ScanCpp)->SIZES;
BENCHMARK(ScanRust)->SIZES;
BENCHMARK(ValidateCpp)->SIZES;
BENCHMARK(ValidateRust)->SIZES;

}  // namespace

BENCHMARK_MAIN();
