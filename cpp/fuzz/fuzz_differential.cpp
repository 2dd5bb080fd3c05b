// The same bytes to the C++ validators and to the Rust ones (the oracle's static
// library): any disagreement aborts. The first byte picks the kind, the rest are
// the bytes judged.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kestrow_oracle.h"
#include "kinds.h"

namespace {

// The C++ validator of every kind the Rust side knows, in its order.
std::vector<kestrow_tests::validator> validators() {
    std::vector<kestrow_tests::validator> out;
    for (std::size_t kind = 0; kind < kestrow_oracle_kinds(); ++kind) {
        const char* name = kestrow_oracle_kind_name(kind);
        const auto found = kestrow_tests::kinds().find(name);
        if (found == kestrow_tests::kinds().end()) {
            std::fprintf(stderr, "no C++ validator of %s\n", name);
            std::abort();
        }
        out.push_back(found->second);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<kestrow_tests::validator> cpp = validators();
    if (size == 0) return 0;
    const std::size_t kind = data[0] % cpp.size();
    const std::uint8_t* bytes = data + 1;
    const std::size_t len = size - 1;
    const int rust = kestrow_oracle_validate(kind, bytes, len);
    const bool ours = cpp[kind](kestrow::bytes(bytes, len));
    if (rust != int(ours)) {
        std::fprintf(stderr, "%s: Rust says %d, C++ says %d\n", kestrow_oracle_kind_name(kind),
                     rust, int(ours));
        std::abort();
    }
    return 0;
}
