#pragma once
// Small tree and text operations the outline stages share.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <tree_sitter/api.h>

namespace tarnid {

// The first named child, in child order, whose kind is one of `kinds`.
std::optional<TSNode> first_named_child_of_kind(TSNode node, std::initializer_list<std::string_view> kinds);

// The child in the node's field `name`, when there is one.
std::optional<TSNode> field_child(TSNode node, std::string_view name);

// The text without any quotation mark or apostrophe (backticks stay).
std::string strip_quotes(std::string_view text);

}  // namespace tarnid
