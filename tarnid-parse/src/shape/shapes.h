#pragma once
// Structural fingerprints of large declarations: the tree of named node kinds below each one,
// hashed, so that renaming, new literals or re-indenting keep the hash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "result/encoders.h"
#include "textutil/text_index.h"

namespace tarnid {

struct Shape {
    std::string name;
    std::string kind;
    std::uint32_t line = 0;      // start row + 1
    std::uint32_t end_line = 0;  // end row + 1
    std::string hash;            // 64-bit hash, lower-case hexadecimal without leading zeros
    std::uint32_t node_count = 0;
};

// Search limits: candidates down to this depth below the root, at most this many per file, each
// spanning at least this many rows after its first; the structure stops below this depth.
inline constexpr std::uint32_t kShapeSearchDepth = 10;
inline constexpr std::size_t kMaxShapes = 200;
inline constexpr std::uint32_t kMinShapeRowSpan = 11;
inline constexpr std::uint32_t kShapeStructureDepth = 40;

// The shapes of a parsed text, in pre-order of their nodes.
std::vector<Shape> collect_shapes(const TextIndex& index, const TSTree* tree);

// Views for the encoder; they borrow from `shapes`.
std::vector<ShapeView> shape_views(const std::vector<Shape>& shapes);

// A node kind with the first of "_declaration", "_definition", "_item", "_statement",
// "_specifier" (leftmost occurrence) removed once, then a leading "local_".
std::string shape_kind(std::string_view node_kind);

// The declared name of a candidate node, or "(anonymous)"; `parent` is the node's parent (a null
// node for the root).
std::string shape_name(const TextIndex& index, TSNode node, TSNode parent);

}  // namespace tarnid
