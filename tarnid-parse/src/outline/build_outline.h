#pragma once
#include <string_view>

#include "analysis/grammar_registry.h"
#include "result/outline_types.h"
#include "textutil/text_index.h"

namespace tarnid {

// The query-driven outline of one parsed file: declarations, imports, exports and calls.
// `language` is the path language; `abs_path` only decides the C-family header rule.
Outline build_outline(const GrammarEntry& entry, const TextIndex& index, const TSTree* tree,
                      std::string_view language, std::string_view abs_path);

}  // namespace tarnid
