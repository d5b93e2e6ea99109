#pragma once
// Parent and sibling look-ups for the nodes of one tree. The runtime finds a node's parent by
// descending from the root and scanning the children of each level on the way, and a sibling by
// scanning the parent's children up to the node: quadratic on deep or on wide trees. Here each
// node's children are listed once, when a look-up first needs them, with the parent and the
// previous named sibling of each; a look-up goes down from where the last one went down to, so
// look-ups in document order (as the outline makes them) list only the nodes on their way, each
// once. Every answer equals the runtime's own.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include <tree_sitter/api.h>

#include "ts_handles.h"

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

    // How many look-ups were left to the runtime: those of empty nodes and of anonymous leaves.
    std::size_t runtime_lookups() const noexcept { return runtime_lookups_; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // A visible node that is named or has children; anonymous leaves are left to the runtime.
    struct Record {
        const void* id;
        std::uint32_t context[4];
        std::uint32_t parent;
        std::uint32_t prev_named;
        std::uint32_t first_child = kNone;  // its children's records, once listed
        std::uint32_t child_count = 0;
    };

    // The record of the node, or kNone: nodes without one, and empty ones (for which the
    // runtime's position-based search has rules of its own), are left to the runtime.
    std::uint32_t find(TSNode node);
    // The node that the record's `link` names, or the runtime's answer for a node without a record.
    TSNode linked(TSNode node, std::uint32_t Record::*link, TSNode (*runtime)(TSNode));
    std::uint32_t lookup(TSNode node) const;
    std::uint32_t add(TSNode node, std::uint32_t parent, std::uint32_t prev_named);
    void list_children(std::uint32_t record);
    std::uint32_t child_holding(std::uint32_t record, std::uint32_t start, std::uint32_t end) const;
    bool holds(std::uint32_t record, std::uint32_t start, std::uint32_t end) const;
    TSNode node_at(std::uint32_t record) const;

    TSNode root_;
    std::deque<Record> records_;  // grows without moving what it holds
    std::vector<std::uint32_t> slots_;  // open addressing by node id: record indexes, kNone when free
    unsigned shift_ = 64;
    std::uint32_t finger_ = 0;  // where the last look-up that went down ended
    std::optional<CursorHandle> cursor_;
    std::size_t runtime_lookups_ = 0;
};

}  // namespace tarnid
