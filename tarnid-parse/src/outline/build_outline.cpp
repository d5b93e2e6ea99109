#include "outline/build_outline.h"

#include "outline/outline_stages.h"

namespace tarnid {

Outline build_outline(const GrammarEntry& entry, const TextIndex& index, const TSTree* tree,
                      std::string_view language, std::string_view abs_path) {
    const OutlineInput in{entry, index, ts_tree_root_node(tree), language, abs_path,
                          language == "typescript" || language == "javascript"};
    OutlineParts parts;
    read_symbol_matches(in, parts);
    add_dynamic_imports(in, parts);
    add_calls(in, parts);
    add_lua_requires(in, parts);
    apply_export_rules(in, parts);
    return assemble_outline(std::move(parts));
}

}  // namespace tarnid
