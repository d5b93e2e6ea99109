#include "analysis/node_links.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarnid {

namespace {

std::size_t slot_of(const void* id, unsigned shift) noexcept {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(id) >> 3) * 0x9E3779B97F4A7C15ull >> shift);
}

}  // namespace

TSNode NodeLinks::linked(TSNode node, std::uint32_t Record::*link, TSNode (*runtime)(TSNode)) {
    const std::uint32_t at = find(node);
    if (at == kNone) {
        ++runtime_lookups_;
        return runtime(node);
    }
    const std::uint32_t other = records_[at].*link;
    return other == kNone ? TSNode{} : node_at(other);
}

TSNode NodeLinks::parent(TSNode node) { return linked(node, &Record::parent, ts_node_parent); }

TSNode NodeLinks::prev_named_sibling(TSNode node) {
    return linked(node, &Record::prev_named, ts_node_prev_named_sibling);
}

TSNode NodeLinks::next_sibling(TSNode node) { return ts_node_next_sibling_under(node, parent(node)); }

// A node that has no record yet lies below the finger's nearest ancestor that holds its bytes
// (non-empty nodes nest: two of them are disjoint or one holds the other, and every ancestor of
// a listed node is listed). From there the children holding it are listed level by level.
std::uint32_t NodeLinks::find(TSNode node) {
    if (ts_node_is_null(node)) return kNone;
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    if (start == end) return kNone;
    if (records_.empty()) add(root_, kNone, kNone);
    if (const std::uint32_t known = lookup(node); known != kNone) return known;

    std::uint32_t at = finger_;
    while (!holds(at, start, end)) {
        at = records_[at].parent;
        if (at == kNone) return kNone;
    }
    for (;;) {
        list_children(at);
        if (const std::uint32_t known = lookup(node); known != kNone) {
            finger_ = at;
            return known;
        }
        at = child_holding(at, start, end);
        if (at == kNone) return kNone;  // an anonymous leaf: the runtime answers
    }
}

std::uint32_t NodeLinks::lookup(TSNode node) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = slot_of(node.id, shift_); slots_[s] != kNone; s = (s + 1) & mask) {
        const Record& r = records_[slots_[s]];
        if (r.id == node.id && std::memcmp(r.context, node.context, sizeof r.context) == 0) return slots_[s];
    }
    return kNone;
}

std::uint32_t NodeLinks::add(TSNode node, std::uint32_t parent, std::uint32_t prev_named) {
    Record r{node.id, {}, parent, prev_named};
    std::memcpy(r.context, node.context, sizeof r.context);
    records_.push_back(r);
    const auto index = static_cast<std::uint32_t>(records_.size() - 1);

    // At most half full, so probes stay short.
    if (2 * records_.size() > slots_.size()) {
        const std::size_t capacity = std::max<std::size_t>(slots_.size() * 2, 64);
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
        slots_.assign(capacity, kNone);
        for (std::uint32_t i = 0; i + 1 < records_.size(); ++i) {
            std::size_t s = slot_of(records_[i].id, shift_);
            while (slots_[s] != kNone) s = (s + 1) & (capacity - 1);
            slots_[s] = i;
        }
    }
    std::size_t s = slot_of(node.id, shift_);
    while (slots_[s] != kNone) s = (s + 1) & (slots_.size() - 1);
    slots_[s] = index;
    return index;
}

// The cursor's children of a visible node are the runtime's visible children, invisible nodes
// looked through: each one's parent is the node, and its previous named sibling the last named
// child before it.
void NodeLinks::list_children(std::uint32_t record) {
    if (records_[record].first_child != kNone) return;
    const TSNode node = node_at(record);
    if (cursor_) {
        ts_tree_cursor_reset(cursor_->get(), node);
    } else {
        cursor_.emplace(node);
    }
    TSTreeCursor* cursor = cursor_->get();
    const auto first = static_cast<std::uint32_t>(records_.size());
    std::uint32_t last_named = kNone;
    if (ts_tree_cursor_goto_first_child(cursor)) {
        do {
            const TSNode child = ts_tree_cursor_current_node(cursor);
            const bool named = ts_node_is_named(child);
            if (!named && ts_node_child_count(child) == 0) continue;
            const std::uint32_t added = add(child, record, last_named);
            if (named) last_named = added;
        } while (ts_tree_cursor_goto_next_sibling(cursor));
    }
    records_[record].first_child = first;
    records_[record].child_count = static_cast<std::uint32_t>(records_.size()) - first;
}

// Children come in document order and do not overlap, so only the last child that starts by
// `start` can hold [start, end) (a later empty child would start at or after that one's end).
std::uint32_t NodeLinks::child_holding(std::uint32_t record, std::uint32_t start, std::uint32_t end) const {
    const Record& r = records_[record];
    std::uint32_t lo = r.first_child;
    std::uint32_t hi = r.first_child + r.child_count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (records_[mid].context[0] <= start) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo > r.first_child && holds(lo - 1, start, end) ? lo - 1 : kNone;
}

bool NodeLinks::holds(std::uint32_t record, std::uint32_t start, std::uint32_t end) const {
    const TSNode node = node_at(record);
    return ts_node_start_byte(node) <= start && end <= ts_node_end_byte(node);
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
