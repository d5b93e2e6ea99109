// The parse budget holds while a grammar lexes in error recovery: in these files of one repeated
// character every skipped character (or every token) made a scanner or the lexer read far ahead
// again, so lexing grew with the square of the file and ran for a minute past any budget.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "support/no_budget.h"
#include "support/processor_time.h"

namespace tarnid {
namespace {

using namespace std::string_view_literals;

struct RecoveryCase {
    const char* language;
    std::string_view character;  // UTF-8
    const char* ordinary;        // a small well-formed file, parsed after the stopped one
};

// kCount of each character took 38 to 106 s of processor time in a release build before the budget
// was looked at while lexing.
constexpr int kCount = 120000;
const RecoveryCase kCases[] = {
    {"swift", "#"sv, "func f(a: Int) -> Int { return a + 1 }\n"},
    {"elixir", "\r"sv, "defmodule A do\n  def f(x), do: x + 1\nend\n"},
    {"bash", "\0"sv, "f() { echo \"$1\"; }\nf a\n"},
    {"dart", "\x15"sv, "int f(int a) => a + 1;\n"},
    {"julia", "\xEF\xBF\xBD"sv, "function f(x)\n  x + 1\nend\n"},
};

std::string repeated(const RecoveryCase& c) {
    std::string text;
    text.reserve(c.character.size() * kCount);
    for (int i = 0; i < kCount; ++i) text += c.character;
    return text;
}

std::string tree_string(const ParseOutcome& parsed) {
    char* sexp = ts_node_string(ts_tree_root_node(parsed.tree.get()));
    std::string out(sexp);
    std::free(sexp);
    return out;
}

TEST(ParseBudget, StopsInErrorRecoveryAndLeavesTheParserClean) {
    constexpr std::chrono::milliseconds kBudget{100};
    // The budget and the work until the lexer looks at it again: 1.6 s at most alone (julia under
    // clang's sanitizers), 4 s on a machine busy enough to slow the processor's own work; against
    // 38 s and more for each of these files, in a release build, when lexing did not look.
    constexpr std::chrono::seconds kBound{10};
    AnalysisContext context;
    for (const RecoveryCase& c : kCases) {
        SCOPED_TRACE(c.language);
        const TextIndex stuck = build_text_index(repeated(c));
        const auto start = testing::thread_processor_time();
        const ParseOutcome stopped = parse_text(context, c.language, stuck, kBudget);
        const auto worked = testing::thread_processor_time() - start;
        EXPECT_FALSE(stopped.tree);
        EXPECT_EQ(stopped.reason, "the parse ran over its budget");
        EXPECT_LT(worked, kBound);

        // The parser that was stopped serves the next job as a fresh one would.
        const TextIndex ordinary = build_text_index(c.ordinary);
        const ParseOutcome after = parse_text(context, c.language, ordinary, testing::kUnreachableBudget);
        AnalysisContext fresh_context;
        const ParseOutcome fresh = parse_text(fresh_context, c.language, ordinary, testing::kUnreachableBudget);
        ASSERT_TRUE(after.tree);
        ASSERT_TRUE(fresh.tree);
        EXPECT_EQ(tree_string(after), tree_string(fresh));
        EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(after.tree.get()))) << tree_string(after);
    }
}

}  // namespace
}  // namespace tarnid
