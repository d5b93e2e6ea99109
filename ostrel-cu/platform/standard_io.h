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

// Opens /dev/null on whichever of descriptors 0-2 is closed, so that no file of the program's own
// takes their place (a pipe on descriptor 0 would be read as standard input). Call first in main.
void keepStandardDescriptors();

// One write of the whole text to standard output, continued after a partial write and, on a
// non-blocking output, after waiting for room; false when the write fails or shutdown comes first.
bool writeStandardOutput(std::string_view bytes);

// Asks standard output to synchronise; a failure is ignored.
void synchronizeStandardOutput();

}  // namespace platform
