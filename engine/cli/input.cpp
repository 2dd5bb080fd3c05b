#include "cli/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrow::cli {

namespace {

bool read_all(std::FILE* file, std::string& out) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    return std::ferror(file) == 0;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
        if (len == 0 || b0 > 0xF4 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        unsigned char b1 = static_cast<unsigned char>(s[i + 1]);
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
            (b0 == 0xF4 && b1 >= 0x90)) {
            return false;
        }
        i += len;
    }
    return true;
}

Input read_input(const std::optional<std::string>& path) {
    std::string name = path ? "`" + *path + "`" : "standard input";
    std::string text;
    if (path) {
        std::FILE* file = std::fopen(path->c_str(), "rb");
        if (file == nullptr) return {std::nullopt, "couldn't read " + name + ": " + std::strerror(errno)};
        errno = 0;
        bool ok = read_all(file, text);
        int read_errno = errno;
        std::fclose(file);
        if (!ok) {
            return {std::nullopt,
                    "couldn't read " + name + ": " + (read_errno ? std::strerror(read_errno) : "read error")};
        }
    } else if (!read_all(stdin, text)) {
        return {std::nullopt, "couldn't read " + name};
    }
    if (!is_valid_utf8(text)) return {std::nullopt, "couldn't read " + name + ": stream did not contain valid UTF-8"};
    return {std::move(text), ""};
}

}  // namespace kestrow::cli
