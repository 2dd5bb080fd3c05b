/*
 * Input is read whole as raw bytes and checked as UTF-8 once at the end, so a failed open, a
 * failed read and bad encoding each come back as absent text plus a message.
 */
#include "cli/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "syntax/chars.h"

namespace kestrow::cli {

namespace {

bool read_all(std::FILE* file, std::string& out) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    // The loop stops at end of file and on an error alike; only the stream's error flag tells them
    // apart.
    return std::ferror(file) == 0;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = utf8_length(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

Input read_input(const std::optional<std::string>& path) {
    std::string name = path ? "`" + *path + "`" : "standard input";
    std::string text;
    if (path) {
        std::FILE* file = std::fopen(path->c_str(), "rb");
        if (file == nullptr)
            return {std::nullopt, "couldn't read " + name + ": " + std::strerror(errno)};
        // Cleared so that a stale value is not reported when the read fails without setting it,
        // and copied below before fclose can change it.
        errno = 0;
        bool ok = read_all(file, text);
        int read_errno = errno;
        std::fclose(file);
        if (!ok) {
            return {std::nullopt, "couldn't read " + name + ": " +
                                      (read_errno ? std::strerror(read_errno) : "read error")};
        }
    } else if (!read_all(stdin, text)) {
        return {std::nullopt, "couldn't read " + name};
    }
    if (!is_valid_utf8(text))
        return {std::nullopt, "couldn't read " + name + ": stream did not contain valid UTF-8"};
    return {std::move(text), ""};
}

}  // namespace kestrow::cli
