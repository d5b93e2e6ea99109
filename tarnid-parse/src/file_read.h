#pragma once
#include <optional>
#include <string>

namespace tarnid {

// The platform's description of an errno value, as "text (os error N)".
std::string os_error_text(int error_number);

// The whole file as bytes, or nothing when it cannot be opened or read (`error` then holds the
// description). Reads whatever the path names, pipes included: for paths the user gave directly.
std::optional<std::string> read_file_bytes(const std::string& path, std::string* error = nullptr);

// The same, but only for an ordinary file once symbolic links are followed: a path holding a NUL,
// a FIFO, socket or device is refused without being opened, so that no path a job names can block
// the caller, read without end or read another file than the one named.
std::optional<std::string> read_ordinary_file(const std::string& path, std::string* error = nullptr);

}  // namespace tarnid
