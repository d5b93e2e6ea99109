#pragma once
// The standard input and output file handles.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads standard input one line at a time, blocking. The line feed that ends a line, and a carriage
// return before it, are not part of the line; a last line without a line feed is still a line.
// Gives none at end of input, on a read error, or once shutdown is requested. One reader thread only.
std::optional<std::string> readStandardInputLine();

// One write of the whole text to standard output (repeated only for a partial write); false when
// the write fails.
bool writeStandardOutput(std::string_view bytes);

// Asks standard output to synchronise; a failure is ignored.
void synchronizeStandardOutput();

}  // namespace platform
