#pragma once
// Everything one run of the analysis keeps between jobs: the parser and the caches.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "analysis/grammar_registry.h"
#include "analysis/stage_times.h"
#include "ts_handles.h"

namespace tarnid {

struct TokenPattern;
struct CommentSyntax;

using MinhashSeeds = std::array<std::uint32_t, 128>;

// x <- 1664525 x + 1013904223 (mod 2^32) from 0x9E3779B9, the successors only.
MinhashSeeds make_minhash_seeds();

struct AnalysisContext {
    AnalysisContext();
    ~AnalysisContext();
    AnalysisContext(const AnalysisContext&) = delete;
    AnalysisContext& operator=(const AnalysisContext&) = delete;

    ParserHandle parser;
    GrammarCache grammars;
    // The compiled comment-and-token pattern of each comment syntax that a job language picked.
    // Keyed by the syntax, not by the language text: jobs may name any number of languages, and
    // the cache stays as small as the set of syntaxes.
    std::unordered_map<const CommentSyntax*, std::unique_ptr<TokenPattern>> regexes;
    MinhashSeeds minhash_seeds;
    // Set only by the benchmark: where the job driver adds the time of each stage.
    StageTimes* stage_times = nullptr;
};

}  // namespace tarnid
