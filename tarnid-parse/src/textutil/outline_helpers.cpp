#include "textutil/outline_helpers.h"

#include <algorithm>
#include <cstdint>

#include "js/patterns.h"
#include "js/regex.h"
#include "js/text.h"

namespace tarnid {

std::optional<TSNode> field_child(TSNode node, std::string_view name) {
    const TSNode child = ts_node_child_by_field_name(node, name.data(), static_cast<std::uint32_t>(name.size()));
    if (ts_node_is_null(child)) return std::nullopt;
    return child;
}

std::optional<TSNode> first_named_child_of_kind(TSNode node, std::initializer_list<std::string_view> kinds) {
    const std::uint32_t named = ts_node_named_child_count(node);
    if (named == 0) return std::nullopt;
    TSTreeCursor cursor = ts_tree_cursor_new(node);
    std::optional<TSNode> found;
    if (ts_tree_cursor_goto_first_child(&cursor)) {
        std::uint32_t seen = 0;
        do {
            const TSNode child = ts_tree_cursor_current_node(&cursor);
            if (!ts_node_is_named(child)) continue;
            const std::string_view kind = ts_node_type(child);
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
                found = child;
                break;
            }
            if (++seen == named) break;
        } while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    ts_tree_cursor_delete(&cursor);
    return found;
}

std::string strip_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '"' && c != '\'') out.push_back(c);
    }
    return out;
}

std::size_t declaration_line(const std::vector<std::string_view>& lines, std::size_t start,
                             std::optional<std::size_t> end) {
    if (lines.empty()) return start;
    std::size_t window_end = start + 40;
    if (end && *end < window_end) window_end = *end;
    window_end = std::min(window_end, lines.size() - 1);
    if (window_end < start) return start;
    // Parenthesis depth keeps a multi-line decorator's arguments from counting as the declaration.
    std::int64_t depth = 0;
    for (std::size_t i = start; i <= window_end; ++i) {
        const std::string_view line = lines[i];
        if (depth == 0 && !js_trim(line).empty() && !DECORATOR_LINE_RE().is_match(line)) return i;
        depth += std::count(line.begin(), line.end(), '(') - std::count(line.begin(), line.end(), ')');
        if (depth < 0) depth = 0;
    }
    return start;
}

}  // namespace tarnid
