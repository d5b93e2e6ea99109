#pragma once
// The resident memory of a running process, for the load tests' flat-memory checks.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace loadtest {

// VmRSS in KiB, or -1 when the process is gone.
inline long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Prints the two figures and expects the later one within 10 % of the earlier. Builds with
// sanitizers only print them: the sanitizers' own bookkeeping grows with every allocation, and
// leaks are theirs to report.
// (GCC says so with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang through __has_feature.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LOADTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LOADTEST_SANITIZED 1
#endif
#endif
inline void expectFlatMemory(const char* what, int early, long earlyKiB, int late, long lateKiB) {
    std::printf("[ memory ] %s resident after %d: %ld KiB; after %d: %ld KiB\n", what, early, earlyKiB, late, lateKiB);
#ifdef LOADTEST_SANITIZED
    std::printf("[ memory ] not compared in a build with sanitizers\n");
#else
    EXPECT_GT(earlyKiB, 0);
    EXPECT_LE(lateKiB, earlyKiB + earlyKiB / 10);
#endif
}

}  // namespace loadtest
