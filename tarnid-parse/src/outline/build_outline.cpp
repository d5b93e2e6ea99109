/*
 * Builds one file's outline in two stages: read_outline_parts runs the outline query once and
 * sends each match to a handler chosen by the part its pattern belongs to, and finish_outline
 * turns the gathered parts into entries, exports and the de-duplicated Outline using only the
 * text. Symbol and binding matches are handled as they arrive. Call and dynamic-import matches are
 * held until the pass ends, so the calls are resolved against a binding table built from every
 * binding match. build_outline runs both stages back to back.
 */
#include "outline/build_outline.h"

#include <optional>

#include "ts_handles.h"

namespace tarnid {

OutlineParts read_outline_parts(const GrammarEntry& entry, const TextIndex& index, const TSTree* tree,
                                std::string_view language, std::string_view abs_path) {
    const TSNode root = ts_tree_root_node(tree);
    NodeLinks links(root);
    const OutlineInput in{entry, index, root, links, language, abs_path};
    OutlineParts parts;
    const OutlineQuery& query = entry.outlineQuery;
    HeldMatches calls;
    HeldMatches dynamic_imports;
    std::optional<BindingCollector> bindings;
    // The collector is made only when the query has binding patterns, so only then can a bindings
    // match be routed to it.
    if (query.has_bindings) bindings.emplace(query.query.get(), links);
    if (query.query) {
        // One pass: symbol and binding matches are read as they come, the others wait for its end.
        QueryCursorHandle cursor(ts_query_cursor_new());
        // The cursor walks the whole tree from the root, and matches come back in the order the
        // cursor yields them.
        ts_query_cursor_exec(cursor.get(), query.query.get(), in.root);
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor.get(), &match)) {
            switch (query.part_of(match.pattern_index)) {
                case OutlineQuery::Part::symbols: read_symbol_match(in, match, parts); break;
                case OutlineQuery::Part::calls: calls.add(match); break;
                case OutlineQuery::Part::bindings: bindings->add(match, index); break;
                case OutlineQuery::Part::dynamic_imports: dynamic_imports.add(match); break;
            }
        }
    }
    add_dynamic_imports(in, dynamic_imports, parts);
    // finish() runs only here, after every match has been added, so the alias copies it makes see
    // all bindings. Without a collector, receivers are described against an empty table.
    if (query.has_calls) add_calls(in, calls, bindings ? bindings->finish() : BindingTable{}, parts);
    add_lua_requires(in, parts);
    return parts;
}

Outline finish_outline(OutlineParts parts, std::string_view text, std::string_view language,
                       std::string_view abs_path) {
    // Declarations hold offsets into the text rather than names, so they are expanded before the
    // export rules read raw_entries.
    expand_declarations(text, parts);
    // The script flag is set for typescript and javascript only, and switches those files from the
    // visibility rules to the CommonJS rule.
    apply_export_rules({text, language, abs_path, language == "typescript" || language == "javascript"}, parts);
    return assemble_outline(std::move(parts));
}

Outline build_outline(const GrammarEntry& entry, const TextIndex& index, const TSTree* tree,
                      std::string_view language, std::string_view abs_path) {
    return finish_outline(read_outline_parts(entry, index, tree, language, abs_path), index.text, language, abs_path);
}

}  // namespace tarnid
