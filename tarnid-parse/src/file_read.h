#pragma once
#include <optional>
#include <string>

namespace tarnid {

// The platform's description of an errno value, as "text (os error N)".
std::string os_error_text(int error_number);

// The whole file as bytes, or nothing when it cannot be opened or read (`error` then holds the
// description).
std::optional<std::string> read_file_bytes(const std::string& path, std::string* error = nullptr);

}  // namespace tarnid
