#pragma once
// Paths that name something other than an ordinary file, for the tests of what a job may read.
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tarnid::testing {

struct SpecialPath {
    std::string what;  // shown when a case fails
    std::string path;
};

// A FIFO with no writer, a socket, links to both, devices that never end, the program's own
// standard streams and a path with a NUL after an ordinary file's name; the ones made on disk
// are made in `dir`, beside `ordinary` (an existing ordinary file there).
std::vector<SpecialPath> special_paths(const TempDir& dir, const std::string& ordinary);

}  // namespace tarnid::testing
