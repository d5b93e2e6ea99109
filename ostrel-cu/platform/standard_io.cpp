#include "standard_io.h"

#include <fcntl.h>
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

// Waits until the descriptor is ready for `events`; false when shutdown comes first.
bool waitReady(int descriptor, short events) {
    pollfd fds[2] = {{descriptor, events, 0}, {shutdownWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    for (;;) {
        if (shuttingDown()) return false;
        const int ready = poll(fds, count, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;  // let read() or write() report the failure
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
        if (atEnd || !waitReady(STDIN_FILENO, POLLIN)) break;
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

void keepStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as the ones below it are open.
        (void)open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

bool writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // A parent may hand over a non-blocking output: wait for room rather than drop the rest.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitReady(STDOUT_FILENO, POLLOUT)) continue;
        return false;
    }
    return true;
}

void synchronizeStandardOutput() { (void)fsync(STDOUT_FILENO); }

}  // namespace platform
