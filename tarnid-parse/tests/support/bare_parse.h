#pragma once
// The floor under an analysis of one file: read it, decode it, index it as UTF-16, parse it with the
// grammar its path chooses and free everything, as the job driver does before any stage of its own.
// Run in a process of its own, its peak memory is what the digest of the same file is held to.
#include <chrono>
#include <string>

#include "analysis/parse.h"

namespace tarnid::testing {

struct BareParse {
    std::string language;  // the path language, whose grammar parsed the file
    double seconds = 0;    // read to free, the grammar already loaded
    std::string error;     // why there was no parse; empty on success
};

// `budget` is the program's by default; a test that compares memory passes one that load cannot
// reach, so that a busy machine cannot turn the floor into a decline.
BareParse bare_parse(const std::string& path, std::chrono::nanoseconds budget = kParseBudget);

}  // namespace tarnid::testing
