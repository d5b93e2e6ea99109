#include "standard_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "shutdown.h"

namespace platform {
namespace {

std::string& pending() {
    static std::string buffer;
    return buffer;
}

bool atEnd = false;

// Waits until standard input is readable; false when shutdown comes first.
bool waitReadable() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {shutdownWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    for (;;) {
        if (shuttingDown()) return false;
        const int ready = poll(fds, count, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;  // let read() report the failure
        if (count == 2 && fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

}  // namespace

std::optional<std::string> readStandardInputLine() {
    std::string& buffer = pending();
    std::size_t scanned = 0;
    for (;;) {
        const std::size_t newline = buffer.find('\n', scanned);
        if (newline != std::string::npos) {
            std::string line = buffer.substr(0, newline);
            buffer.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        scanned = buffer.size();
        if (atEnd || !waitReadable()) break;
        char chunk[65536];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            atEnd = true;
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    if (atEnd && !buffer.empty() && !shuttingDown()) {
        std::string line;
        line.swap(buffer);
        return line;
    }
    return std::nullopt;
}

bool writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void synchronizeStandardOutput() { (void)fsync(STDOUT_FILENO); }

}  // namespace platform
