// Parent and sibling links from one walk give, for every visible node, what the runtime's own
// look-ups give: on real files of every grammar, on broken ones full of error and missing nodes,
// and on deep and wide trees.
#include "analysis/node_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "support/no_budget.h"
#include "support/samples.h"
#include "ts_handles.h"

namespace tarnid {
namespace {

struct Source {
    std::string language;
    std::string text;
    std::string label;
};

std::string repeat(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

std::vector<Source> sources() {
    std::vector<Source> out;
    for (const testing::SampleFile& sample : testing::kSampleFiles) {
        const std::string text = testing::read_sample(sample);
        out.push_back({sample.language, text, sample.file});
        out.push_back({sample.language, testing::broken(text), std::string("broken ") + sample.file});
    }
    // Deep and wide, with decorators and attributes (previous named siblings) and missing nodes.
    out.push_back({"javascript", repeat("function f() {\n", 300) + repeat("}\n", 300), "deep javascript"});
    out.push_back({"typescript", repeat("@d class A { @e m(): void { g(1, ) } }\n", 400), "wide typescript"});
    out.push_back({"python", repeat("@a\n@b(1)\ndef f(x):\n    import y\n    return x\n", 300), "wide python"});
    out.push_back({"rust", repeat("#[a]\n#[b]\nfn f() { if x { (1, 2 } }\n", 300), "wide rust"});
    out.push_back({"java", repeat("import a.b.C;\n", 200) + "class A { void f() { int x = ; } }", "java imports"});
    out.push_back({"c", "int f(void) { return (1 + ; }\n" + repeat("struct s { int a; ", 200), "unclosed c"});
    return out;
}

::testing::AssertionResult same(TSNode expected, TSNode actual) {
    if (expected.id == actual.id && expected.tree == actual.tree &&
        std::memcmp(expected.context, actual.context, sizeof expected.context) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << (ts_node_is_null(expected) ? "null" : ts_node_type(expected))
                                         << ", got " << (ts_node_is_null(actual) ? "null" : ts_node_type(actual));
}

// Every visible node in pre-order, with the runtime's answers for it.
struct Expected {
    TSNode node;
    TSNode parent;
    TSNode prev_named;
    TSNode next;
};

std::vector<Expected> expected_links(TSNode root) {
    std::vector<Expected> out;
    CursorHandle cursor(root);
    for (bool more = true; more;) {
        const TSNode node = ts_tree_cursor_current_node(cursor.get());
        out.push_back({node, ts_node_parent(node), ts_node_prev_named_sibling(node), ts_node_next_sibling(node)});
        if (ts_tree_cursor_goto_first_child(cursor.get())) continue;
        while (more && !ts_tree_cursor_goto_next_sibling(cursor.get())) more = ts_tree_cursor_goto_parent(cursor.get());
    }
    return out;
}

TEST(NodeLinks, EveryNodeGetsTheRuntimesParentAndSiblings) {
    AnalysisContext context;
    std::mt19937 random(5);
    std::size_t error_nodes = 0;
    std::size_t missing_nodes = 0;
    for (const Source& source : sources()) {
        const TextIndex index = build_text_index(source.text);
        const ParseOutcome parsed = parse_text(context, source.language, index, testing::kUnreachableBudget);
        ASSERT_TRUE(parsed.tree) << source.label;
        const TSNode root = ts_tree_root_node(parsed.tree.get());
        std::vector<Expected> expected = expected_links(root);
        ASSERT_GT(expected.size(), 10u) << source.label;
        std::size_t runtime_nodes = 0;  // empty nodes and anonymous leaves
        for (const Expected& e : expected) {
            error_nodes += ts_node_is_error(e.node);
            missing_nodes += ts_node_is_missing(e.node);
            runtime_nodes += ts_node_start_byte(e.node) == ts_node_end_byte(e.node) ||
                             (!ts_node_is_named(e.node) && ts_node_child_count(e.node) == 0);
        }
        // Look-ups in document order (as the outline makes them), backwards, and in any order.
        for (const char* order : {"document", "backwards", "shuffled"}) {
            if (order[0] == 'b') std::reverse(expected.begin(), expected.end());
            if (order[0] == 's') std::shuffle(expected.begin(), expected.end(), random);
            NodeLinks links(root);
            for (const Expected& e : expected) {
                const std::string where = source.label + ", " + order + " order: " + ts_node_type(e.node) + " at " +
                                          std::to_string(ts_node_start_byte(e.node));
                ASSERT_TRUE(same(e.parent, links.parent(e.node))) << where << ", parent";
                ASSERT_TRUE(same(e.prev_named, links.prev_named_sibling(e.node))) << where << ", previous named sibling";
                ASSERT_TRUE(same(e.next, links.next_sibling(e.node))) << where << ", next sibling";
            }
            // Every other node is found below the nodes listed before, whatever the order.
            EXPECT_EQ(links.runtime_lookups(), 3 * runtime_nodes) << source.label << ", " << order << " order";
        }
    }
    // The broken sources do reach the runtime's rules for error and (empty) missing nodes.
    EXPECT_GT(error_nodes, 10u);
    EXPECT_GT(missing_nodes, 100u);
}

}  // namespace
}  // namespace tarnid
