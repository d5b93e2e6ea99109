#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "textutil/text_index.h"

namespace tarnid {

// Walks an import statement's node and appends the names it brings in to `specifiers`, and those
// imported for their type alone also to `type_only`.
void collect_imports(const TextIndex& index, TSNode statement, std::string_view language,
                     std::vector<std::string>& specifiers, std::vector<std::string>& type_only);

}  // namespace tarnid
