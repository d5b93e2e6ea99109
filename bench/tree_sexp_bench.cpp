// The tree dump's writer against the runtime's ts_node_string: each file is parsed once, then its
// S-expression is written to /dev/null again and again for about a second each way, as `--tree`
// writes it (the runtime's text is built whole, then put out and freed). Prints the time per dump
// both ways and their ratio; the two texts must be equal.
//
// usage: tarnid_bench_tree_sexp LANGUAGE FILE [LANGUAGE FILE ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "analysis/tree_sexp.h"
#include "file_read.h"
#include "utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

void runtime_dump(const TSTree* tree, std::FILE* out) {
    char* text = ts_node_string(ts_tree_root_node(tree));
    std::fputs(text, out);
    std::free(text);
}

void own_dump(const TSTree* tree, std::FILE* out) {
    tarnid::write_tree_sexp(tree, [out](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
}

// Seconds per dump, over about a second of dumps.
template <typename Dump>
double seconds_per_dump(Dump dump, const TSTree* tree, std::FILE* out) {
    std::size_t dumps = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration spent{};
    while (spent < std::chrono::seconds(1)) {
        dump(tree, out);
        ++dumps;
        spent = Clock::now() - start;
    }
    return std::chrono::duration<double>(spent).count() / static_cast<double>(dumps);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: %s LANGUAGE FILE [LANGUAGE FILE ...]\n", argv[0]);
        return 2;
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) return 1;
    tarnid::AnalysisContext context;
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto bytes = tarnid::read_file_bytes(argv[i + 1]);
        if (!bytes) {
            std::fprintf(stderr, "%s: not readable\n", argv[i + 1]);
            return 1;
        }
        const std::string text = tarnid::decode_utf8_lossy(std::string(*bytes));
        const tarnid::TextIndex index = tarnid::build_text_index(text);
        const tarnid::ParseOutcome parsed = tarnid::parse_text(context, argv[i], index, std::chrono::minutes(1));
        if (!parsed.tree) {
            std::fprintf(stderr, "%s: %.*s\n", argv[i + 1], static_cast<int>(parsed.reason.size()), parsed.reason.data());
            return 1;
        }
        const TSTree* tree = parsed.tree.get();
        char* expected = ts_node_string(ts_tree_root_node(tree));
        const bool equal = tarnid::tree_sexp(tree) == expected;
        const std::size_t size = std::strlen(expected);
        std::free(expected);
        if (!equal) {
            std::fprintf(stderr, "%s: the texts differ\n", argv[i + 1]);
            return 1;
        }
        const double runtime = seconds_per_dump(runtime_dump, tree, sink);
        const double own = seconds_per_dump(own_dump, tree, sink);
        std::printf("%s (%zu bytes of text, %zu of tree dump): ts_node_string %.2f ms, own writer %.2f ms, ratio %.2f\n",
                    argv[i + 1], bytes->size(), size, runtime * 1e3, own * 1e3, own / runtime);
    }
    std::fclose(sink);
    return 0;
}
