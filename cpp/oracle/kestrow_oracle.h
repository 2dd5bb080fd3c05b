// The C ABI of the oracle's static library (cpp/oracle/src/lib.rs): the Rust
// validators and the demo's file, for the differential fuzzer and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// How many kinds kestrow_oracle_validate knows.
std::size_t kestrow_oracle_kinds();
// The NUL-terminated name of `kind`, or null past the last.
const char* kestrow_oracle_kind_name(std::size_t kind);
// 1 when the `len` bytes at `data` are valid as `kind`, 0 when not, -1 for no such kind.
std::int32_t kestrow_oracle_validate(std::size_t kind, const std::uint8_t* data, std::size_t len);
// The sum the demo's scan reads from a demo file, or UINT64_MAX when it is refused.
std::uint64_t kestrow_oracle_demo_scan(const std::uint8_t* data, std::size_t len);
// The demo's file of `records` players from `seed`; free it with kestrow_oracle_free.
std::uint8_t* kestrow_oracle_demo_file(std::size_t records, std::uint64_t seed, std::size_t* len);
void kestrow_oracle_free(std::uint8_t* data, std::size_t len);
}
