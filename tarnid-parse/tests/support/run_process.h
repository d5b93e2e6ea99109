#pragma once
// Runs a program with the given standard input and collects its outputs, for end-to-end tests.
#include <string>
#include <vector>

namespace tarnid::testing {

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when the process did not exit normally
    long peak_kib = 0;  // the process's peak resident memory (ru_maxrss)
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input = {});

// The tarnid-parse binary under test with these arguments.
ProcessResult run_tarnid(const std::vector<std::string>& args, const std::string& input = {});

}  // namespace tarnid::testing
