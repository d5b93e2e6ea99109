#include "analysis/node_links.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ts_handles.h"

namespace tarnid {

namespace {

std::size_t slot_of(const void* id, unsigned shift) noexcept {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(id) >> 3) * 0x9E3779B97F4A7C15ull >> shift);
}

bool same_node(TSNode a, TSNode b) noexcept {
    return a.id == b.id && std::memcmp(a.context, b.context, sizeof a.context) == 0;
}

// One visible node whose children the walk is in: its record and that of the last named child seen.
struct Level {
    std::uint32_t parent;
    std::uint32_t last_named;
};

// Moves the cursor to the next node after the current one's subtree, popping the levels it
// leaves; false when the walk is over.
bool next_sibling_or_up(TSTreeCursor* cursor, std::vector<Level>& levels) {
    while (!levels.empty()) {
        if (ts_tree_cursor_goto_next_sibling(cursor)) return true;
        ts_tree_cursor_goto_parent(cursor);
        levels.pop_back();
    }
    return false;
}

}  // namespace

TSNode NodeLinks::parent(TSNode node) {
    const std::uint32_t at = find(node);
    if (at == kNone) return ts_node_parent(node);
    const std::uint32_t up = records_[at].parent;
    return up == kNone ? TSNode{} : node_at(up);
}

TSNode NodeLinks::prev_named_sibling(TSNode node) {
    const std::uint32_t at = find(node);
    if (at == kNone) return ts_node_prev_named_sibling(node);
    const std::uint32_t prev = records_[at].prev_named;
    return prev == kNone ? TSNode{} : node_at(prev);
}

TSNode NodeLinks::next_sibling(TSNode node) { return ts_node_next_sibling_under(node, parent(node)); }

std::uint32_t NodeLinks::add(TSNode node, std::uint32_t parent, std::uint32_t prev_named) {
    Record r{node.id, {}, parent, prev_named};
    std::memcpy(r.context, node.context, sizeof r.context);
    records_.push_back(r);
    return static_cast<std::uint32_t>(records_.size() - 1);
}

// Pre-order over the visible nodes. The cursor's children of a visible node are the runtime's
// visible children, invisible nodes looked through: a node's parent is the node the walk went
// down from, and its previous named sibling the last named node met before it at that level.
void NodeLinks::build() {
    built_ = true;
    std::vector<Level> levels;
    CursorHandle cursor(root_);
    TSNode node = root_;
    std::uint32_t record = add(root_, kNone, kNone);
    std::uint32_t prev_named = kNone;
    for (;;) {
        if (ts_tree_cursor_goto_first_child(cursor.get())) {
            // An anonymous node gets its record once it turns out to have children.
            if (record == kNone) record = add(node, levels.back().parent, prev_named);
            levels.push_back({record, kNone});
        } else if (!next_sibling_or_up(cursor.get(), levels)) {
            break;
        }
        Level& level = levels.back();
        node = ts_tree_cursor_current_node(cursor.get());
        prev_named = level.last_named;
        record = kNone;
        if (ts_node_is_named(node)) {
            record = add(node, level.parent, prev_named);
            level.last_named = record;
        }
    }
    // At most half full, so probes stay short.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(records_.size() * 2, 16));
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
    slots_.assign(capacity, kNone);
    const std::size_t mask = capacity - 1;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        std::size_t s = slot_of(records_[i].id, shift_);
        while (slots_[s] != kNone) s = (s + 1) & mask;
        slots_[s] = i;
    }
}

std::uint32_t NodeLinks::find(TSNode node) {
    if (ts_node_is_null(node) || ts_node_start_byte(node) == ts_node_end_byte(node)) return kNone;
    if (!built_) build();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = slot_of(node.id, shift_); slots_[s] != kNone; s = (s + 1) & mask) {
        const std::uint32_t at = slots_[s];
        if (same_node(node_at(at), node)) return at;
    }
    return kNone;
}

TSNode NodeLinks::node_at(std::uint32_t record) const {
    const Record& r = records_[record];
    TSNode node{};
    std::memcpy(node.context, r.context, sizeof node.context);
    node.id = r.id;
    node.tree = root_.tree;
    return node;
}

}  // namespace tarnid
