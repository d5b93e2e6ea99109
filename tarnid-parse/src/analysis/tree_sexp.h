#pragma once
// A tree's S-expression, byte for byte what the runtime's ts_node_string gives for its root node,
// written without recursion: the runtime's writer calls itself once per level of the tree and
// exhausts the stack on a file nested some ten thousand levels deep. Memory grows with the depth
// only; the text goes out in pieces.
#include <functional>
#include <string>
#include <string_view>

#include <tree_sitter/api.h>

namespace tarnid {

// Passes the text to `sink` in consecutive pieces of at most some 64 KiB (no final newline).
void write_tree_sexp(const TSTree* tree, const std::function<void(std::string_view)>& sink);

// The whole text as one string.
std::string tree_sexp(const TSTree* tree);

}  // namespace tarnid
