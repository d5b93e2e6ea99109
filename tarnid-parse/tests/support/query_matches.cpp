/*
 * Turns tree-sitter query matches into text that can be compared. compile_query wraps a new query
 * in its handle. all_matches runs a cursor from the root and describes each match in the order the
 * cursor yields them, one string per match.
 */
#include "support/query_matches.h"

namespace tarnid::testing {

std::string describe_match(const TSQuery* query, const TSQueryMatch& match, std::uint32_t first_pattern) {
    // For example, pattern index 7 with first_pattern 5 is written as 2.
    std::string out = std::to_string(match.pattern_index - first_pattern);
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        std::uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, match.captures[i].index, &length);
        out += ' ';
        out.append(name, length);
        // Each capture is appended as " name@start-end" in byte offsets, for example " fn@4-9".
        out += '@' + std::to_string(ts_node_start_byte(match.captures[i].node)) + '-' +
               std::to_string(ts_node_end_byte(match.captures[i].node));
    }
    return out;
}

QueryHandle compile_query(const TSLanguage* language, std::string_view text) {
    std::uint32_t error_offset = 0;
    TSQueryError error = TSQueryErrorNone;
    return QueryHandle(
        ts_query_new(language, text.data(), static_cast<std::uint32_t>(text.size()), &error_offset, &error));
}

std::vector<std::string> all_matches(const TSQuery* query, TSNode root, TSQueryCursor* cursor) {
    std::vector<std::string> out;
    ts_query_cursor_exec(cursor, query, root);
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor, &match)) out.push_back(describe_match(query, match));
    return out;
}

}  // namespace tarnid::testing
