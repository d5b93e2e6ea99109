#include "analysis/context.h"

#include "analysis/token_pattern.h"

namespace tarnid {

MinhashSeeds make_minhash_seeds() {
    MinhashSeeds seeds{};
    std::uint32_t x = 0x9E3779B9u;
    for (auto& seed : seeds) {
        x = 1664525u * x + 1013904223u;
        seed = x;
    }
    return seeds;
}

AnalysisContext::AnalysisContext()
    : parser(ts_parser_new()), minhash_seeds(make_minhash_seeds()) {}

// The parser goes first: it may still hold scanner state of a grammar that lives in the cache.
AnalysisContext::~AnalysisContext() { parser.reset(); }

}  // namespace tarnid
