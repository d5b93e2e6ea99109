// The joint outline query must give each of its texts the matches that text's own query gives,
// in the same order, on real sample files of every language that has the texts.
#include "analysis/outline_query.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "lang/path_language.h"
#include "support/no_budget.h"
#include "support/query_matches.h"
#include "tables.h"

namespace tarnid {
namespace {

// Compiles the text on its own and runs it over the same root with a fresh cursor. If compiling
// fails it records a failure and returns nothing, so the comparison also fails unless the joint
// part found nothing either.
std::vector<std::string> own_matches(const TSLanguage* language, std::string_view text, TSNode root) {
    const QueryHandle query = testing::compile_query(language, text);
    EXPECT_NE(query, nullptr) << text;
    if (!query) return {};
    QueryCursorHandle cursor(ts_query_cursor_new());
    return testing::all_matches(query.get(), root, cursor.get());
}

// Binary mode passes the bytes, CR LF endings included, to the language detection and the parser
// unchanged.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(OutlineQuery, EachTextKeepsItsOwnMatchesAndOrder) {
    AnalysisContext context;
    const Tables& t = tables();
    int compared = 0;
    int with_dynamic_imports = 0;
    // Each sample's language is worked out from its path and content. Files whose grammar has no
    // outline query are skipped and do not count toward the minimums checked at the end.
    for (const auto& file : std::filesystem::directory_iterator(std::string(TARNID_TEST_DATA) + "/samples")) {
        const std::string text = read_all(file.path());
        const std::string language = path_language(file.path().string(), text);
        const GrammarEntry* entry = grammar_entry(context.grammars, language);
        if (!entry || !entry->outlineQuery.query) continue;
        const TextIndex index = build_text_index(text);
        ParseOutcome parsed = parse_text(context, language, index, testing::kUnreachableBudget);
        ASSERT_TRUE(parsed.tree) << file.path();
        const TSNode root = ts_tree_root_node(parsed.tree.get());

        const OutlineQuery& joint = entry->outlineQuery;
        // One bucket per part. The comparisons below read index 0 as symbols, 1 as calls, 2 as
        // bindings and 3 as dynamic imports, which must match the integer values of Part.
        std::vector<std::string> parts[4];
        QueryCursorHandle cursor(ts_query_cursor_new());
        ts_query_cursor_exec(cursor.get(), joint.query.get(), root);
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor.get(), &match)) {
            const auto part = joint.part_of(match.pattern_index);
            // first is the joint pattern index where this match's part begins, and describe_match
            // receives it with each match; in the second test below, calls begin at 1 after one
            // symbol pattern.
            const std::uint32_t first = part == OutlineQuery::Part::symbols    ? 0
                                        : part == OutlineQuery::Part::calls    ? joint.call_start
                                        : part == OutlineQuery::Part::bindings ? joint.binding_start
                                                                               : joint.dynamic_import_start;
            parts[static_cast<int>(part)].push_back(testing::describe_match(joint.query.get(), match, first));
        }

        const TSLanguage* lang = entry->language.get();
        if (joint.has_symbols) {
            EXPECT_EQ(parts[0], own_matches(lang, t.symbolQueries.at(language), root)) << language << " symbols";
        }
        if (joint.has_calls) {
            std::string calls = t.callQueries.at(language);
            // For JSX grammars the shared call query is appended to the language's own call text,
            // so the standalone text is built the same way before comparing.
            if (t.jsxGrammars.contains(grammar_key_of(language))) calls += t.jsxCallQuery;
            EXPECT_EQ(parts[1], own_matches(lang, calls, root)) << language << " calls";
        }
        if (joint.has_bindings) {
            EXPECT_EQ(parts[2], own_matches(lang, t.bindingQueries.at(language), root)) << language << " bindings";
        }
        if (joint.has_dynamic_imports) {
            EXPECT_EQ(parts[3], own_matches(lang, kDynamicImportQueryText, root)) << language << " dynamic imports";
            ++with_dynamic_imports;
        }
        ++compared;
    }
    // The minimums stop the test from passing when the samples and grammars no longer line up and
    // almost nothing gets compared.
    EXPECT_GE(compared, 25);
    EXPECT_GE(with_dynamic_imports, 2);  // the script samples
}

TEST(OutlineQuery, PartsByPatternIndexAndCompileFailures) {
    AnalysisContext context;
    const GrammarEntry* python = grammar_entry(context.grammars, "python");
    ASSERT_NE(python, nullptr);
    const TSLanguage* lang = python->language.get();

    OutlineQuery q;
    // One symbol pattern, so calls start at 1. Two call patterns move bindings to 3, and one
    // binding pattern puts dynamic imports at 4. The comment at the end of the symbol text has no
    // line feed, yet the call patterns after it still count.
    ASSERT_TRUE(compile_outline_query(lang, "(identifier) @name ; a comment without a line feed",
                                      "(call) @call (string) @call", "(integer) @bind", "(float) @source", q));
    EXPECT_EQ(q.call_start, 1u);
    EXPECT_EQ(q.binding_start, 3u);
    EXPECT_EQ(q.dynamic_import_start, 4u);
    EXPECT_EQ(q.part_of(0), OutlineQuery::Part::symbols);
    EXPECT_EQ(q.part_of(2), OutlineQuery::Part::calls);
    EXPECT_EQ(q.part_of(3), OutlineQuery::Part::bindings);
    EXPECT_EQ(q.part_of(4), OutlineQuery::Part::dynamic_imports);

    // Bindings count only with calls; no texts, no query.
    ASSERT_TRUE(compile_outline_query(lang, "(identifier) @name", std::nullopt, "(integer) @bind", std::nullopt, q));
    EXPECT_FALSE(q.has_bindings);
    // A single pattern shows that the binding text was not compiled into the query at all.
    EXPECT_EQ(ts_query_pattern_count(q.query.get()), 1u);
    EXPECT_EQ(q.part_of(0), OutlineQuery::Part::symbols);
    ASSERT_TRUE(compile_outline_query(lang, std::nullopt, std::nullopt, std::nullopt, std::nullopt, q));
    // With no texts, compiling still succeeds and just leaves no query.
    EXPECT_EQ(q.query, nullptr);

    // A text that does not compile fails the whole query.
    EXPECT_FALSE(
        compile_outline_query(lang, "(identifier) @name", "(no_such_node) @call", std::nullopt, std::nullopt, q));
    // After a failed compile, q holds no query.
    EXPECT_EQ(q.query, nullptr);
}

}  // namespace
}  // namespace tarnid
