/*
 * Small tree-sitter node helpers. They return a child found by field name, the first named child
 * whose kind is in a given list, and a text with every quote character removed.
 */
#include "textutil/outline_helpers.h"

#include <algorithm>
#include <cstdint>

#include "ts_handles.h"

namespace tarnid {

std::optional<TSNode> field_child(TSNode node, std::string_view name) {
    // The name is passed together with its length, so it need not end in a null byte.
    const TSNode child = ts_node_child_by_field_name(node, name.data(), static_cast<std::uint32_t>(name.size()));
    if (ts_node_is_null(child)) return std::nullopt;
    return child;
}

std::optional<TSNode> first_named_child_of_kind(TSNode node, std::initializer_list<std::string_view> kinds) {
    const std::uint32_t named = ts_node_named_child_count(node);
    if (named == 0) return std::nullopt;
    // The cursor visits every child, named or not. Counting the named ones seen ends the walk as
    // soon as the last named child has been checked.
    CursorHandle cursor(node);
    std::optional<TSNode> found;
    if (ts_tree_cursor_goto_first_child(cursor.get())) {
        std::uint32_t seen = 0;
        do {
            const TSNode child = ts_tree_cursor_current_node(cursor.get());
            if (!ts_node_is_named(child)) continue;
            const std::string_view kind = ts_node_type(child);
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
                found = child;
                break;
            }
            if (++seen == named) break;
        } while (ts_tree_cursor_goto_next_sibling(cursor.get()));
    }
    return found;
}

std::string strip_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Every quote of either kind is dropped, not only the surrounding ones, so 'it''s' becomes
        // its.
        if (c != '"' && c != '\'') out.push_back(c);
    }
    return out;
}

}  // namespace tarnid
