/*
 * Tests build_text_index, which turns UTF-8 text into UTF-16 units. For non-ASCII text it also
 * builds a table giving each unit's byte offset, plus one final entry for the text length, and
 * is_ascii is true in each case here exactly when that table is empty. byte_offset_of_unit reads
 * the table and clamps units past the end to the text length. The last test uses the index with
 * node_text and node_line on nodes from a real Python parse.
 */
#include "support/no_budget.h"
#include "textutil/text_index.h"

#include <gtest/gtest.h>

#include "analysis/context.h"
#include "analysis/parse.h"

namespace tarnid {
namespace {

struct IndexCase {
    const char* name;
    std::string text;
    std::vector<std::uint16_t> units;
    std::vector<std::uint32_t> offsets;
};

// Worked example from the astral case: "a" plus a four-byte emoji gives units a, D83D and DE00 and
// offsets 0, 1, 1 and 5. Both surrogates sit at the emoji's byte 1, and the last entry is the text
// length.
TEST(TextIndex, UnitsAndOffsets) {
    const std::vector<IndexCase> cases = {
        {"empty", "", {}, {}},
        {"ascii", "ab\n", {'a', 'b', '\n'}, {}},
        {"two-byte", "a\xC3\xA9", {'a', 0xE9}, {0, 1, 3}},
        {"astral", "a\xF0\x9F\x98\x80", {'a', 0xD83D, 0xDE00}, {0, 1, 1, 5}},
        {"three-byte", "\xE2\x82\xAC" "x", {0x20AC, 'x'}, {0, 3, 4}},
    };
    for (const auto& c : cases) {
        const TextIndex index = build_text_index(c.text);
        EXPECT_EQ(index.utf16, c.units) << c.name;
        EXPECT_EQ(index.offsets, c.offsets) << c.name;
        EXPECT_EQ(index.is_ascii(), c.offsets.empty()) << c.name;
    }
}

TEST(TextIndex, UnitsPastTheEndMapToTheTextLength) {
    const std::string text = "a\xF0\x9F\x98\x80";
    const TextIndex index = build_text_index(text);
    EXPECT_EQ(index.byte_offset_of_unit(2), 1u);  // low surrogate shares its pair's offset
    EXPECT_EQ(index.byte_offset_of_unit(3), 5u);
    EXPECT_EQ(index.byte_offset_of_unit(99), 5u);
    const std::string ascii = "abc";
    EXPECT_EQ(build_text_index(ascii).byte_offset_of_unit(99), 3u);
}

// Two hundred ASCII bytes keep the index ASCII; a trailing é adds unit 200 at byte 200 and a final
// length entry of 202.
TEST(TextIndex, LongAsciiBlocksAndALateNonAsciiByte) {
    std::string text(200, 'x');
    EXPECT_TRUE(build_text_index(text).is_ascii());
    text += "\xC3\xA9";
    const TextIndex index = build_text_index(text);
    ASSERT_FALSE(index.is_ascii());
    EXPECT_EQ(index.utf16.size(), 201u);
    EXPECT_EQ(index.offsets.back(), 202u);
    EXPECT_EQ(index.offsets[200], 200u);
}

// Node text and lines through a real parse: the string literal holding an astral character.
TEST(TextIndex, NodeTextOfAParsedAstralString) {
    // The CR LF line end must come back unchanged in the root node's text, and node lines count
    // from 1.
    const std::string text = "x = 1\r\ny = \"\xF0\x9F\x98\x80\"\n";
    const TextIndex index = build_text_index(text);
    AnalysisContext context;
    ParseOutcome parsed = parse_text(context, "python", index, testing::kUnreachableBudget);
    ASSERT_TRUE(parsed.tree);
    const TSNode root = ts_tree_root_node(parsed.tree.get());
    EXPECT_EQ(node_text(index, root), text);
    const TSNode second = ts_node_named_child(root, 1);
    EXPECT_EQ(node_line(second), 2u);
    const TSNode assignment = ts_node_named_child(second, 0);
    const TSNode string_node = ts_node_child_by_field_name(assignment, "right", 5);
    EXPECT_EQ(node_text(index, string_node), "\"\xF0\x9F\x98\x80\"");
    EXPECT_EQ(node_line(ts_node_named_child(root, 0)), 1u);
}

}  // namespace
}  // namespace tarnid
