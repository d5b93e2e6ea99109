// Bare parse speed of one grammar against another: each file is parsed again and again for about
// a second with the context's parser, and the lines per second are reported with the grammar's size.
//
// usage: tarnid_bench_grammar_speed LANGUAGE FILE [LANGUAGE FILE ...]
#include <chrono>
#include <cstdio>
#include <string>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "file_read.h"

int main(int argc, char** argv) {
    // The arguments come in LANGUAGE FILE pairs after the program name, so argc must be odd and at
    // least 3; two pairs give argc 5.
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: %s LANGUAGE FILE [LANGUAGE FILE ...]\n", argv[0]);
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    // One context serves every pair, so a grammar named twice is looked up in the same
    // `context.grammars`.
    tarnid::AnalysisContext context;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string language = argv[i];
        std::string error;
        const auto bytes = tarnid::read_file_bytes(argv[i + 1], &error);
        if (!bytes) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], error.c_str());
            return 1;
        }
        const std::string& text = *bytes;
        // The text index is built once, outside the timed loop, so only `parse_text` is counted in
        // the rate.
        const tarnid::TextIndex index = tarnid::build_text_index(text);
        // The entry is looked up before the clock starts and is used only for the state and symbol
        // counts; a null entry means the language has no grammar.
        const tarnid::GrammarEntry* entry = tarnid::grammar_entry(context.grammars, language);
        if (!entry) {
            std::fprintf(stderr, "%s: no grammar\n", language.c_str());
            return 1;
        }
        // Lines are newlines plus one: "a\nb" counts 2, and a file ending in a newline counts its
        // empty last line too.
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n';
        std::size_t parses = 0;
        bool errors = false;
        const Clock::time_point start = Clock::now();
        Clock::duration spent{};
        // The loop runs until at least a second has passed, so there is always at least one parse
        // even when a single parse takes longer.
        while (spent < std::chrono::seconds(1)) {
            tarnid::ParseOutcome parsed = tarnid::parse_text(context, language, index, std::chrono::seconds(60));
            if (!parsed.tree) {
                std::fprintf(stderr, "%s: %s\n", argv[i + 1], std::string(parsed.reason).c_str());
                return 1;
            }
            // Only the last parse's error flag is kept, since every parse reads the same text.
            errors = ts_node_has_error(ts_tree_root_node(parsed.tree.get()));
            ++parses;
            // Elapsed time is taken after each parse, so the clock reads themselves fall inside
            // the measured time.
            spent = Clock::now() - start;
        }
        const double secs = std::chrono::duration<double>(spent).count();
        const TSLanguage* l = entry->language.get();
        // The rate is in parses per second: 50 parses in 1.02 s give about 49.0, and multiplying
        // by the line count or by bytes / 1e6 gives lines/s and MB/s.
        const double rate = static_cast<double>(parses) / secs;
        std::printf("%-10s %8zu lines %s  states %5u  symbols %4u  %9.0f lines/s  %6.1f MB/s  (%zu parses)\n",
                    language.c_str(), lines, errors ? "(with errors)" : "             ", ts_language_state_count(l),
                    ts_language_symbol_count(l), static_cast<double>(lines) * rate,
                    static_cast<double>(text.size()) * rate / 1e6, parses);
    }
    return 0;
}
