/*
 * Runs rustfmt as a child process with its three standard streams on pipes, and separately checks
 * whether PATH holds such a program. run_rustfmt opens the pipes, spawns the child, closes the
 * parent's copies of the child's ends, lets exchange() move the data, then waits for the exit
 * status. That order matters: exchange() needs end of file on both outputs to finish, which cannot
 * happen while the parent still holds their write ends.
 */
#include "cli/rustfmt.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace kestrow::cli {

namespace {

// Both ends closed on every path out.
struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void close_fd(int& fd) {
        if (fd >= 0) close(fd);
        // The -1 keeps the destructor from closing a descriptor twice, by which time its number
        // may belong to another file.
        fd = -1;
    }
    ~Pipe() {
        close_fd(read);
        close_fd(write);
    }
};

std::string first_line(const std::string& text) {
    std::size_t end = text.find('\n');
    return text.substr(0, end);
}

// Writes `input` to `to` while draining `out` and `err`, so that neither
// side blocks on a full pipe.
bool exchange(int to, std::string_view input, int from_out, int from_err, std::string& out,
              std::string& err) {
    // poll() only promises room for some bytes. A blocking write of a large source could wait for
    // rustfmt while rustfmt waits for its own output to be read.
    fcntl(to, F_SETFL, fcntl(to, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    bool writing = true;
    if (input.empty()) {
        close(to);
        writing = false;
    }
    int open_outputs = 2;
    char buffer[65536];
    std::vector<pollfd> fds;
    while (open_outputs > 0 || writing) {
        fds.clear();
        if (from_out >= 0) fds.push_back({from_out, POLLIN, 0});
        if (from_err >= 0) fds.push_back({from_err, POLLIN, 0});
        if (writing) fds.push_back({to, POLLOUT, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            if (writing) close(to);
            return false;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == to) {
                ssize_t n = ::write(to, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                // An error such as EPIPE ends only the writing; the outputs are still drained, so
                // the complaint is kept.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                    close(to);
                    writing = false;
                }
                continue;
            }
            ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n > 0) {
                (p.fd == from_out ? out : err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                (p.fd == from_out ? from_out : from_err) = -1;
                // The descriptor was just set to -1, which leaves it out of the next poll; the
                // loop ends once both outputs are done and nothing is left to write.
                --open_outputs;
            }
        }
    }
    return true;
}

}  // namespace

bool rustfmt_on_path() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string_view rest(path);
    while (true) {
        std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry means the current folder: `/a::/b` is searched as `/a`, `.`, `/b`.
        if (dir.empty()) dir.push_back('.');
        std::string candidate = dir + "/rustfmt";
        struct stat st;
        // Folders can carry the execute bit too, hence the test for a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

RustfmtResult run_rustfmt(std::string_view source) {
    // rustfmt may stop reading early; that must not kill the tool.
    signal(SIGPIPE, SIG_IGN);

    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) return {std::nullopt, "cannot create pipes"};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    // File actions run in the order they were added, so the copies exist before the originals are
    // closed. If the child kept in.write, its own input would never end.
    for (int fd : {in.read, in.write, out.read, out.write, err.read, err.write}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    char program[] = "rustfmt";
    char edition[] = "--edition";
    char year[] = "2021";
    char* argv[] = {program, edition, year, nullptr};
    pid_t pid = 0;
    // Returns the error number itself instead of relying on errno.
    int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {std::nullopt, std::strerror(spawned)};

    Pipe::close_fd(in.read);
    Pipe::close_fd(out.write);
    Pipe::close_fd(err.write);
    std::string formatted, complaint;
    int to = in.write;
    in.write = -1;  // exchange() closes it
    bool ok = exchange(to, source, out.read, err.read, formatted, complaint);

    int status = 0;
    // Retried after a signal. The wait comes before the test of `ok` so that the child is reaped
    // in either case.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok) return {std::nullopt, "lost contact with rustfmt"};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string why = first_line(complaint);
        return {std::nullopt, why.empty() ? "rustfmt failed" : why};
    }
    return {std::move(formatted), ""};
}

}  // namespace kestrow::cli
