#pragma once
// Parent and sibling look-ups for the nodes of one tree. The runtime finds a node's parent by
// descending from the root and scanning the children of each level on the way, and a sibling by
// scanning the parent's children up to the node: quadratic on deep or on wide trees. One walk,
// on the first look-up, records the parent and the previous named sibling of every named node
// and of every node with children; each answer equals the runtime's own.
#include <cstdint>
#include <deque>
#include <vector>

#include <tree_sitter/api.h>

extern "C" {
// The runtime's next-sibling search started from a parent the caller already knows (patched in).
TSNode ts_node_next_sibling_under(TSNode self, TSNode parent);
}

namespace tarnid {

class NodeLinks {
public:
    explicit NodeLinks(TSNode root) noexcept : root_(root) {}
    NodeLinks(const NodeLinks&) = delete;
    NodeLinks& operator=(const NodeLinks&) = delete;

    // As ts_node_parent: the nearest visible ancestor; a null node for the root.
    TSNode parent(TSNode node);
    // As ts_node_prev_named_sibling.
    TSNode prev_named_sibling(TSNode node);
    // As ts_node_next_sibling.
    TSNode next_sibling(TSNode node);

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Record {
        const void* id;
        std::uint32_t context[4];
        std::uint32_t parent;
        std::uint32_t prev_named;
    };

    void build();
    std::uint32_t add(TSNode node, std::uint32_t parent, std::uint32_t prev_named);
    // The record of the node, or kNone: nodes without a record, and empty ones (for which the
    // runtime's position-based search has rules of its own), are left to the runtime.
    std::uint32_t find(TSNode node);
    TSNode node_at(std::uint32_t record) const;

    TSNode root_;
    bool built_ = false;
    std::deque<Record> records_;  // grows without copying what it holds
    std::vector<std::uint32_t> slots_;  // open addressing by node id: record indexes, kNone when free
    unsigned shift_ = 0;
};

}  // namespace tarnid
