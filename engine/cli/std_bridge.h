// The engine's strings and containers next to the standard library's, for
// the tool, the tests and the benchmarks (the engine itself uses neither).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/optional.h"
#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/text.h"

namespace kestrow {

// Borrows the characters of `s`, so the view is valid only as long as they are; the to_std
// overloads below copy them.
inline std::string_view sv(Str s) { return {s.data(), s.size()}; }
inline std::string to_std(Str s) { return std::string(s.data(), s.size()); }
inline std::string to_std(const String& s) { return std::string(s.data(), s.size()); }
inline std::string to_std(const Text& s) { return std::string(s.data(), s.size()); }

template <class T>
std::vector<T> to_std(const Vec<T>& v) {
    return std::vector<T>(v.begin(), v.end());
}
template <class T>
Vec<T> to_vec(const std::vector<T>& v) {
    // Built from a pointer range with an exclusive end; an empty vector gives two equal pointers.
    return Vec<T>(v.data(), v.data() + v.size());
}
template <class T>
std::optional<T> to_std(const Optional<T>& o) {
    if (!o) return std::nullopt;
    return *o;
}

template <class T>
bool operator==(const Optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Both sides are in the same state here; testing `!a` first keeps two empty ones from being
    // dereferenced.
    return !a || *a == *b;
}
template <class T>
bool operator==(const Optional<T>& a, std::nullopt_t) {
    return !a;
}
// An Optional holding a value equal to `b`.
template <class T, class U>
requires(!kSame<Plain<U>, Optional<T>> && !kSame<Plain<U>, std::optional<T>> &&
         !kSame<Plain<U>, std::nullopt_t> && !kSame<Plain<U>, nullopt_t> &&
         requires(const T& t, const U& u) { t == u; }) bool
operator==(const Optional<T>& a, const U& b) {
    // An empty Optional equals no plain value. The constraints keep optionals and nullopt out of
    // this overload, which would otherwise compete for them, and drop types that cannot be
    // compared with T.
    return a && *a == b;
}

inline std::ostream& operator<<(std::ostream& out, Str s) {
    // Unformatted output: the size sets the length, so NUL bytes go through, and a field width set
    // on the stream is not applied.
    return out.write(s.data(), static_cast<std::streamsize>(s.size()));
}
inline std::ostream& operator<<(std::ostream& out, const String& s) { return out << s.view(); }
inline std::ostream& operator<<(std::ostream& out, const Text& s) { return out << s.view(); }

}  // namespace kestrow
