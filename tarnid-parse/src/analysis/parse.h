#pragma once
// Time-boxed parsing of an indexed text with a language's grammar.
#include <chrono>
#include <string_view>

#include "analysis/context.h"
#include "textutil/text_index.h"

namespace tarnid {

inline constexpr std::chrono::seconds kParseBudget{5};

struct ParseOutcome {
    TreeHandle tree;          // set on success
    std::string_view reason;  // a decline reason otherwise
};

ParseOutcome parse_text(AnalysisContext& context, std::string_view language, const TextIndex& index,
                        std::chrono::nanoseconds budget = kParseBudget);

// The same parse with an explicit language handle; `parse_text` resolves the name first.
ParseOutcome parse_with_language(TSParser* parser, const TSLanguage* language, const TextIndex& index,
                                 std::chrono::nanoseconds budget);

}  // namespace tarnid
