#pragma once
// Small tree and text operations the outline stages and the symbol records share.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace tarnid {

// The first named child, in child order, whose kind is one of `kinds`.
std::optional<TSNode> first_named_child_of_kind(TSNode node, std::initializer_list<std::string_view> kinds);

// The child in the node's field `name`, when there is one.
std::optional<TSNode> field_child(TSNode node, std::string_view name);

// The text without any quotation mark or apostrophe (backticks stay).
std::string strip_quotes(std::string_view text);

// The 0-based index of a declaration's own first line, past blank and decorator lines, looked for
// from index `start` within 40 lines (and not past `end`).
std::size_t declaration_line(const std::vector<std::string_view>& lines, std::size_t start,
                             std::optional<std::size_t> end);

}  // namespace tarnid
