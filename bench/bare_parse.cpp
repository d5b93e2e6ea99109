// The bare parse of one file (read, UTF-16, parse, free), the floor that the long-line benchmark
// holds the digest of the same file to. Run it as a process of its own so that its peak memory is
// its own; it prints the path language and the seconds from read to free.
//
// usage: tarnid_bench_bare_parse FILE
#include <cstdio>

#include "support/bare_parse.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const tarnid::testing::BareParse parsed = tarnid::testing::bare_parse(argv[1]);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], parsed.error.c_str());
        return 1;
    }
    std::printf("%s %.6f\n", parsed.language.c_str(), parsed.seconds);
    return 0;
}
