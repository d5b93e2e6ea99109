/*
 * Builds the unusual paths a job has to cope with reading. A FIFO, a bound socket and a symlink to
 * the FIFO are made inside the test directory. Fixed device and /proc paths are added, along with
 * a name that holds an embedded NUL.
 */
#include "support/special_files.h"

#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tarnid::testing {

namespace {

// A bound Unix socket; its descriptor is left open for the life of the test process.
std::string make_socket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // If the socket cannot be created or bound, the path comes back empty.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    return path;
}

}  // namespace

std::vector<SpecialPath> special_paths(const TempDir& dir, const std::string& ordinary) {
    const std::string fifo = (dir.path() / "pipe.py").string();
    ::mkfifo(fifo.c_str(), 0600);
    const std::string socket = make_socket((dir.path() / "sock.py").string());
    const std::string fifo_link = (dir.path() / "pipe-link.py").string();
    std::filesystem::create_symlink(fifo, fifo_link);
    // The last path keeps its NUL byte inside the std::string, so code that passes it on as a C
    // string sees only the ordinary file's name followed by nothing.
    return {
        {"FIFO without a writer", fifo},
        {"link to that FIFO", fifo_link},
        {"socket", socket},
        {"endless device", "/dev/zero"},
        {"random device", "/dev/urandom"},
        {"own standard input", "/dev/stdin"},
        {"own standard output", "/proc/self/fd/1"},
        {"NUL after a real name", ordinary + std::string(1, '\0') + ".py"},
    };
}

}  // namespace tarnid::testing
