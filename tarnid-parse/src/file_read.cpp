#include "file_read.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnid {

namespace {

std::optional<std::string> fail(std::string* error, int error_number) {
    if (error) *error = os_error_text(error_number);
    return std::nullopt;
}

// Reads an open descriptor to its end and closes it; `st` is its status.
std::optional<std::string> read_open_file(int fd, const struct stat& st, std::string* error) {
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            return fail(error, saved);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// Opens the path and checks what it turned out to be: a directory never reads, and with
// `ordinary_only` nothing but an ordinary file does.
std::optional<std::string> read_path(const std::string& path, bool ordinary_only, std::string* error) {
    int flags = O_RDONLY | O_CLOEXEC;
    if (ordinary_only) {
        // The name must be the whole path; the status is looked at before the open, because
        // opening a FIFO blocks and opening a device can act on it. O_NONBLOCK covers a file that
        // is swapped for a FIFO in between.
        if (path.find('\0') != std::string::npos) return fail(error, EINVAL);
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) return fail(error, errno);
        if (!S_ISREG(named.st_mode)) return fail(error, S_ISDIR(named.st_mode) ? EISDIR : EINVAL);
        flags |= O_NONBLOCK | O_NOCTTY;
    }
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return fail(error, errno);
    struct stat st {};
    int refused = 0;
    if (::fstat(fd, &st) != 0) refused = errno;
    else if (S_ISDIR(st.st_mode)) refused = EISDIR;
    else if (ordinary_only && !S_ISREG(st.st_mode)) refused = EINVAL;
    if (refused != 0) {
        ::close(fd);
        return fail(error, refused);
    }
    return read_open_file(fd, st, error);
}

}  // namespace

std::string os_error_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::optional<std::string> read_file_bytes(const std::string& path, std::string* error) {
    return read_path(path, false, error);
}

std::optional<std::string> read_ordinary_file(const std::string& path, std::string* error) {
    return read_path(path, true, error);
}

}  // namespace tarnid
