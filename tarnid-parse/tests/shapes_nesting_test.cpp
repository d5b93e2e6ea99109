// Nested shapes against a plain walk: a candidate inside another must hash exactly as if every
// candidate had been walked on its own, also where the structure depth limit cuts the two walks
// at different places.
#include <gtest/gtest.h>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "shape/shapes.h"
#include "support/no_budget.h"
#include "wyhash.h"

namespace tarnid {
namespace {

void plain_structure(TSNode node, std::uint32_t depth, std::uint32_t& count, std::string& out) {
    ++count;
    out += ts_node_type(node);
    if (depth > kShapeStructureDepth) return;
    bool wrote = false;
    for (std::uint32_t i = 0; i < ts_node_child_count(node); ++i) {
        const TSNode child = ts_node_child(node, i);
        if (!ts_node_is_named(child)) continue;
        out += wrote ? ',' : '(';
        wrote = true;
        plain_structure(child, depth + 1, count, out);
    }
    if (wrote) out += ')';
}

std::string hex(std::uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
    return buffer;
}

TEST(ShapeNesting, NestedCandidatesHashAsIfWalkedAlone) {
    // Module, class and method are all candidates; the method's nesting depth decides whether the
    // enclosing walks reach its deepest nodes.
    for (const int parens : {5, 36, 37, 38, 39, 40, 45}) {
        std::string source = "class Outer:\n    def inner(self):\n        x = ";
        source += std::string(parens, '(') + "1" + std::string(parens, ')') + "\n";
        for (int i = 0; i < 12; ++i) source += "        y" + std::to_string(i) + " = x\n";
        source += "        return x\n";

        AnalysisContext context;
        const TextIndex index = build_text_index(source);
        ParseOutcome parsed = parse_text(context, "python", index, testing::kUnreachableBudget);
        ASSERT_TRUE(parsed.tree);
        const TSNode module = ts_tree_root_node(parsed.tree.get());
        const TSNode outer = ts_node_named_child(module, 0);
        const TSNode inner = ts_node_named_child(ts_node_child_by_field_name(outer, "body", 4), 0);
        ASSERT_STREQ(ts_node_type(inner), "function_definition");

        const std::vector<Shape> shapes = collect_shapes(index, parsed.tree.get());
        ASSERT_EQ(shapes.size(), 3u) << parens;
        const TSNode nodes[] = {module, outer, inner};
        for (std::size_t i = 0; i < 3; ++i) {
            std::uint32_t count = 0;
            std::string text;
            plain_structure(nodes[i], 0, count, text);
            EXPECT_EQ(shapes[i].hash, hex(wyhash_bytes(text))) << parens << " " << shapes[i].name;
            EXPECT_EQ(shapes[i].node_count, count) << parens << " " << shapes[i].name;
        }
    }
}

}  // namespace
}  // namespace tarnid
