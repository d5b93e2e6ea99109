#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "analysis/node_links.h"
#include "textutil/text_index.h"

namespace tarnid {

// Walks an import statement's node and appends the names it brings in to `specifiers`, and those
// imported for their type alone also to `type_only`. `links` serves the statement's tree.
void collect_imports(const TextIndex& index, NodeLinks& links, TSNode statement, std::string_view language,
                     std::vector<std::string>& specifiers, std::vector<std::string>& type_only);

}  // namespace tarnid
