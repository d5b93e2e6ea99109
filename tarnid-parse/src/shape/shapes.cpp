#include "shape/shapes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "textutil/outline_helpers.h"
#include "ts_handles.h"
#include "wyhash.h"

namespace tarnid {

namespace {

constexpr std::string_view kAnonymous = "(anonymous)";

struct Candidate {
    std::string name;
    std::string kind;
    TSNode node;
};

bool is_shape_kind(std::string_view kind) {
    static constexpr std::array<std::string_view, 8> kWords = {
        "function", "method", "class", "impl", "struct", "trait", "module", "constructor"};
    for (const std::string_view word : kWords) {
        if (kind.find(word) != std::string_view::npos) return true;
    }
    return false;
}

bool is_declaration_kind(std::string_view kind) {
    return kind == "lexical_declaration" || kind == "variable_declaration";
}

bool is_function_value_kind(std::string_view kind) {
    return kind == "arrow_function" || kind == "function_expression";
}

std::uint32_t row_span(TSNode node) {
    return ts_node_end_point(node).row - ts_node_start_point(node).row;
}

// Whether a named "variable_declarator" child of the cursor's node holds a function value as a
// named child. Walks with the caller's cursor and leaves it where it was.
bool declares_function_value(TSTreeCursor* cursor) {
    if (!ts_tree_cursor_goto_first_child(cursor)) return false;
    bool found = false;
    do {
        const TSNode child = ts_tree_cursor_current_node(cursor);
        if (!ts_node_is_named(child) || std::strcmp(ts_node_type(child), "variable_declarator") != 0) continue;
        if (!ts_tree_cursor_goto_first_child(cursor)) continue;
        do {
            const TSNode value = ts_tree_cursor_current_node(cursor);
            found = ts_node_is_named(value) && is_function_value_kind(ts_node_type(value));
        } while (!found && ts_tree_cursor_goto_next_sibling(cursor));
        ts_tree_cursor_goto_parent(cursor);
    } while (!found && ts_tree_cursor_goto_next_sibling(cursor));
    ts_tree_cursor_goto_parent(cursor);
    return found;
}

// Pre-order search for candidates below `node`, the cursor's current node, whose parent is
// `parent` (the cursor's children of a node are its children as the runtime's parent look-up
// sees them); the cursor ends where it started.
void collect_shape_nodes(TSTreeCursor* cursor, TSNode node, TSNode parent, std::uint32_t depth,
                         std::vector<Candidate>& candidates, const TextIndex& index) {
    if (depth > kShapeSearchDepth || candidates.size() >= kMaxShapes) return;
    // A node lies within the rows of its parent, so below a node too short to be a candidate no
    // node can be one either.
    if (row_span(node) < kMinShapeRowSpan) return;
    const std::string_view kind = ts_node_type(node);
    if (is_shape_kind(kind)) {
        candidates.push_back({shape_name(index, node, parent), shape_kind(kind), node});
    } else if (is_declaration_kind(kind) && declares_function_value(cursor)) {
        candidates.push_back({shape_name(index, node, parent), "function", node});
    }
    if (!ts_tree_cursor_goto_first_child(cursor)) return;
    do {
        // Once the list is full nothing below can be added.
        if (candidates.size() >= kMaxShapes) break;
        const TSNode child = ts_tree_cursor_current_node(cursor);
        if (ts_node_is_named(child)) collect_shape_nodes(cursor, child, node, depth + 1, candidates, index);
    } while (ts_tree_cursor_goto_next_sibling(cursor));
    ts_tree_cursor_goto_parent(cursor);
}

std::string lower_hex(std::uint64_t value) {
    std::array<char, 16> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string shape_kind(std::string_view node_kind) {
    static constexpr std::array<std::string_view, 5> kSuffixes = {"_declaration", "_definition", "_item",
                                                                  "_statement", "_specifier"};
    std::size_t best = std::string_view::npos;
    std::size_t best_length = 0;
    for (const std::string_view suffix : kSuffixes) {
        const std::size_t at = node_kind.find(suffix);
        if (at < best) {  // strict: on a tie the earlier suffix in the list stays
            best = at;
            best_length = suffix.size();
        }
    }
    std::string kind(node_kind);
    if (best != std::string_view::npos) kind.erase(best, best_length);
    constexpr std::string_view kLocal = "local_";
    if (kind.starts_with(kLocal)) kind.erase(0, kLocal.size());
    return kind;
}

std::string shape_name(const TextIndex& index, TSNode node, TSNode parent) {
    if (const auto name = field_child(node, "name")) return node_text_owned(index, *name);
    const std::string_view kind = ts_node_type(node);
    if (is_function_value_kind(kind)) {
        if (ts_node_is_null(parent)) return std::string(kAnonymous);
        const std::string_view parent_kind = ts_node_type(parent);
        std::optional<TSNode> label;
        if (parent_kind == "variable_declarator") {
            label = field_child(parent, "name");
        } else if (parent_kind == "pair" || parent_kind == "property") {
            label = field_child(parent, "key");
        }
        return label ? node_text_owned(index, *label) : std::string(kAnonymous);
    }
    if (is_declaration_kind(kind)) {
        const std::uint32_t count = ts_node_named_child_count(node);
        for (std::uint32_t i = 0; i < count; ++i) {
            const TSNode child = ts_node_named_child(node, i);
            if (std::strcmp(ts_node_type(child), "variable_declarator") != 0) continue;
            const auto name = field_child(child, "name");
            return name ? node_text_owned(index, *name) : std::string(kAnonymous);
        }
    }
    return std::string(kAnonymous);
}

namespace {

// A candidate's structure string with its node count, and the deepest level (relative to the
// candidate) at which a node wrote children: -1 when none did.
struct Structure {
    std::string text;
    std::uint32_t node_count = 0;
    int deepest_parent = -1;
};

struct NodeKeyHash {
    std::size_t operator()(const std::pair<const void*, std::uint32_t>& k) const noexcept {
        return std::hash<const void*>{}(k.first) ^ (std::size_t{k.second} * 0x9E3779B97F4A7C15ull);
    }
};

// Structures already built for candidates nested in the one being walked, by node.
using StructureMemo =
    std::unordered_map<std::pair<const void*, std::uint32_t>, const Structure*, NodeKeyHash>;

std::pair<const void*, std::uint32_t> node_key(TSNode node) { return {node.id, ts_node_start_byte(node)}; }

// `node` is the cursor's current node (found once by the caller, which needs it too).
void write_structure(TSTreeCursor* cursor, TSNode node, std::uint32_t depth, Structure& out,
                     const StructureMemo& memo) {
    ++out.node_count;
    out.text += ts_node_type(node);
    if (depth > kShapeStructureDepth || !ts_tree_cursor_goto_first_child(cursor)) return;
    bool wrote_child = false;
    do {
        const TSNode child = ts_tree_cursor_current_node(cursor);
        if (!ts_node_is_named(child)) continue;
        out.text += wrote_child ? ',' : '(';
        wrote_child = true;
        // A nested candidate's own string is the same text when the depth limit cuts neither walk
        // differently: every node that wrote children there still writes them here.
        const auto known = memo.empty() ? memo.end() : memo.find(node_key(child));
        if (known != memo.end() &&
            static_cast<int>(depth + 1) + known->second->deepest_parent <= static_cast<int>(kShapeStructureDepth)) {
            const Structure& inner = *known->second;
            out.text += inner.text;
            out.node_count += inner.node_count;
            if (inner.deepest_parent >= 0)
                out.deepest_parent = std::max(out.deepest_parent, static_cast<int>(depth + 1) + inner.deepest_parent);
            continue;
        }
        write_structure(cursor, child, depth + 1, out, memo);
    } while (ts_tree_cursor_goto_next_sibling(cursor));
    ts_tree_cursor_goto_parent(cursor);
    if (wrote_child) {
        out.text += ')';
        out.deepest_parent = std::max(out.deepest_parent, static_cast<int>(depth));
    }
}

}  // namespace

std::vector<Shape> collect_shapes(const TextIndex& index, const TSTree* tree) {
    std::vector<Shape> shapes;
    if (tree == nullptr) return shapes;
    CursorHandle cursor(ts_tree_root_node(tree));
    std::vector<Candidate> candidates;
    collect_shape_nodes(cursor.get(), ts_tree_cursor_current_node(cursor.get()), TSNode{}, 0, candidates, index);

    // Candidates come in pre-order, so walking them backwards builds every nested candidate
    // before the ones around it, which then splice its string instead of walking it again.
    std::vector<Structure> structures(candidates.size());
    StructureMemo memo;
    for (std::size_t i = candidates.size(); i-- > 0;) {
        ts_tree_cursor_reset(cursor.get(), candidates[i].node);
        write_structure(cursor.get(), ts_tree_cursor_current_node(cursor.get()), 0, structures[i], memo);
        memo.emplace(node_key(candidates[i].node), &structures[i]);
    }

    shapes.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Candidate& candidate = candidates[i];
        Shape shape;
        shape.name = std::move(candidate.name);
        shape.kind = std::move(candidate.kind);
        shape.line = node_line(candidate.node);
        shape.end_line = node_end_line(candidate.node);
        shape.hash = lower_hex(wyhash_bytes(structures[i].text));
        shape.node_count = structures[i].node_count;
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

std::vector<ShapeView> shape_views(const std::vector<Shape>& shapes) {
    std::vector<ShapeView> views;
    views.reserve(shapes.size());
    for (const Shape& s : shapes) {
        ShapeView v;
        v.name = s.name;
        v.kind = s.kind;
        v.hash = s.hash;
        v.line = s.line;
        v.end_line = s.end_line;
        v.node_count = s.node_count;
        views.push_back(v);
    }
    return views;
}

}  // namespace tarnid
