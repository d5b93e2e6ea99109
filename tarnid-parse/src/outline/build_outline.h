#pragma once
#include <string_view>

#include "analysis/grammar_registry.h"
#include "outline/outline_stages.h"
#include "result/outline_types.h"
#include "textutil/text_index.h"

namespace tarnid {

// The query-driven outline of one parsed file: declarations, imports, exports and calls.
// `language` is the path language; `abs_path` only decides the C-family header rule.
Outline build_outline(const GrammarEntry& entry, const TextIndex& index, const TSTree* tree,
                      std::string_view language, std::string_view abs_path);

// The same outline in two halves, so that a caller can free the tree between them: what the
// tree gives, then the export rules and the de-duplication, which read only the text (the one
// the index was built from) and the parts. A file of many small declarations makes its export
// list and its de-duplicated entries after its tree is gone.
OutlineParts read_outline_parts(const GrammarEntry& entry, const TextIndex& index, const TSTree* tree,
                                std::string_view language, std::string_view abs_path);
Outline finish_outline(OutlineParts parts, std::string_view text, std::string_view language,
                       std::string_view abs_path);

}  // namespace tarnid
