#pragma once
// The floor under an analysis of one file: read it, decode it, index it as UTF-16, parse it with the
// grammar its path chooses and free everything, as the job driver does before any stage of its own.
// Run in a process of its own, its peak memory is what the digest of the same file is held to.
#include <string>

namespace tarnid::testing {

struct BareParse {
    std::string language;  // the path language, whose grammar parsed the file
    double seconds = 0;    // read to free, the grammar already loaded
    std::string error;     // why there was no parse; empty on success
};

BareParse bare_parse(const std::string& path);

}  // namespace tarnid::testing
