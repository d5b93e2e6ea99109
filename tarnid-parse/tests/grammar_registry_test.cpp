/*
 * Checks the grammar registry held in an AnalysisContext and the parse entry points that use it.
 * Each grammar key in the shared tables is looked up, and its entry must exist unless listed as
 * missing. Its outline query flags must match which symbol, call and binding query texts exist.
 * Unknown names return null and leave a null entry in the map. Parses report fixed reason strings
 * for a missing grammar, an exhausted budget and an out-of-range language ABI. The minhash seeds
 * are pinned at three indices.
 */
#include "analysis/grammar_registry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "support/no_budget.h"
#include "tables.h"

namespace tarnid {
namespace {

// Grammar keys that must have no registry entry; every other key from the tables is expected to
// load.
const std::vector<std::string> kMissingGrammars = {"ql"};

TEST(GrammarRegistry, EveryAvailableGrammarLoadsWithAllItsQueries) {
    AnalysisContext context;
    int available = 0;
    for (const std::string& key : tables().grammarKeys) {
        // The "tsx" key is looked up under "typescript", so the checks below compare it against
        // typescript's query texts.
        const std::string name = key == "tsx" ? "typescript" : key;
        const GrammarEntry* entry = grammar_entry(context.grammars, name);
        // An entry must be null exactly when its key is listed here, so a grammar that starts or
        // stops loading fails this expectation.
        const bool missing = std::find(kMissingGrammars.begin(), kMissingGrammars.end(), key) != kMissingGrammars.end();
        EXPECT_EQ(entry == nullptr, missing) << name;
        if (!entry) continue;
        ++available;
        const OutlineQuery& outline = entry->outlineQuery;
        EXPECT_EQ(outline.has_symbols, tables().symbolQueries.count(name) > 0) << name;
        EXPECT_EQ(outline.has_calls, tables().callQueries.count(name) > 0) << name;
        EXPECT_EQ(outline.has_bindings, tables().bindingQueries.count(name) > 0) << name;
        // A compiled outline query exists only when there are symbol or call patterns; binding
        // patterns alone do not make one.
        EXPECT_EQ(outline.query != nullptr, outline.has_symbols || outline.has_calls) << name;
        const bool js = name == "typescript" || name == "javascript";
        // Dynamic-import patterns and the regex query belong only to typescript and javascript.
        EXPECT_EQ(outline.has_dynamic_imports, js) << name;
        EXPECT_EQ(entry->regexQuery != nullptr, js) << name;
    }
    // Pins how many keys loaded; adding a key to the tables or to kMissingGrammars moves it.
    EXPECT_EQ(available, 33);
}

TEST(GrammarRegistry, QueriesKeepTheirPatternCountsAndJsxPart) {
    AnalysisContext context;
    const GrammarEntry* ts = grammar_entry(context.grammars, "typescript");
    ASSERT_NE(ts, nullptr);
    const OutlineQuery& q = ts->outlineQuery;
    // One query holds every section in order, and each start is the pattern count before it: calls
    // start at 12, bindings at 12 + 5 = 17, dynamic imports at 17 + 12 = 29, and the query holds
    // 30 patterns.
    EXPECT_EQ(q.call_start, 12u);
    EXPECT_EQ(q.binding_start - q.call_start, 3u + 2u);  // the JSX patterns follow
    EXPECT_EQ(q.dynamic_import_start - q.binding_start, 12u);
    EXPECT_EQ(ts_query_pattern_count(q.query.get()) - q.dynamic_import_start, 1u);
    const GrammarEntry* py = grammar_entry(context.grammars, "python");
    ASSERT_NE(py, nullptr);
    EXPECT_EQ(py->outlineQuery.binding_start - py->outlineQuery.call_start, 2u);  // no JSX for python
}

TEST(GrammarRegistry, TypescriptAndTsxShareTheGrammarButNotTheQueries) {
    AnalysisContext context;
    const GrammarEntry* ts = grammar_entry(context.grammars, "typescript");
    const GrammarEntry* tsx = grammar_entry(context.grammars, "tsx");
    ASSERT_NE(ts, nullptr);
    ASSERT_NE(tsx, nullptr);
    // Both names share one language object, but tsx carries no outline query of its own while it
    // keeps a regex query.
    EXPECT_EQ(ts->language.get(), tsx->language.get());
    EXPECT_EQ(tsx->outlineQuery.query, nullptr);
    EXPECT_NE(tsx->regexQuery, nullptr);
    const GrammarEntry* json = grammar_entry(context.grammars, "json");
    ASSERT_NE(json, nullptr);  // no texts, still an entry
    // An entry with no query texts still exists, with a null outline query.
    EXPECT_EQ(json->outlineQuery.query, nullptr);
}

TEST(GrammarRegistry, UnknownNamesFailAndTheFailureIsRemembered) {
    AnalysisContext context;
    // Case variants, abbreviations, a listed missing grammar and the empty string all fail, so
    // names are matched exactly.
    for (const char* name : {"TypeScript", "ts", "golang", "ql", "ReScript", ""}) {
        EXPECT_EQ(grammar_entry(context.grammars, name), nullptr) << name;
        // The failure is stored as a null value under the name itself.
        ASSERT_TRUE(context.grammars.count(name)) << name;
        EXPECT_EQ(context.grammars.at(name), nullptr) << name;
    }
    const std::size_t cached = context.grammars.size();
    EXPECT_EQ(grammar_entry(context.grammars, "golang"), nullptr);
    // A repeated failing lookup is answered from the map and adds no entry.
    EXPECT_EQ(context.grammars.size(), cached);
}

TEST(Parse, ReasonsForMissingGrammarsAndExhaustedBudgets) {
    AnalysisContext context;
    const std::string text = "int main(void) { return 0; }\n";
    const TextIndex index = build_text_index(text);
    // With no grammar for the name, parse_text returns this reason and builds no tree.
    EXPECT_EQ(parse_text(context, "golang", index).reason, "no native grammar for the language");

    // A budget that is already spent stops the parse; the parser serves the next parse normally.
    std::string big;
    // About 20,000 function definitions make a text that cannot be parsed within a zero budget.
    for (int i = 0; i < 20000; ++i) big += "int f" + std::to_string(i) + "(int a) { return a + 1; }\n";
    const TextIndex big_index = build_text_index(big);
    ParseOutcome stopped = parse_text(context, "c", big_index, std::chrono::nanoseconds(0));
    EXPECT_FALSE(stopped.tree);
    EXPECT_EQ(stopped.reason, "the parse ran over its budget");

    // The same context's parser, right after the stopped parse, parses the small text fully when
    // given a budget that is not reached.
    ParseOutcome parsed = parse_text(context, "c", index, testing::kUnreachableBudget);
    ASSERT_TRUE(parsed.tree);
    // ts_node_string returns a malloc'd string that the caller must free.
    char* sexp = ts_node_string(ts_tree_root_node(parsed.tree.get()));
    EXPECT_EQ(std::string(sexp).rfind("(translation_unit (function_definition", 0), 0u) << sexp;
    free(sexp);
}

TEST(Parse, LanguagesOutsideTheSupportedAbiAreRefused) {
    AnalysisContext context;
    const std::string text = "{}";
    const TextIndex index = build_text_index(text);
    // Values below and above the ABI versions the runtime accepts.
    for (std::uint32_t abi : {12u, 16u}) {
        // A blank language description whose first field, the ABI version, is out of range: the
        // check must refuse it before anything else of it is read.
        alignas(std::max_align_t) unsigned char copy[4096] = {};
        std::memcpy(copy, &abi, sizeof abi);
        // ts_language_abi_version reads the first field, confirming the copied value sits where
        // the runtime looks for it.
        const auto* fake = reinterpret_cast<const TSLanguage*>(copy);
        ASSERT_EQ(ts_language_abi_version(fake), abi);
        EXPECT_EQ(parse_with_language(context.parser.get(), fake, index, kParseBudget).reason,
                  "the grammar does not load in this runtime");
    }
}

// Seed generation is deterministic, so pinning the first, second and last values catches any
// change to it.
TEST(AnalysisContext, MinhashSeeds) {
    const MinhashSeeds seeds = make_minhash_seeds();
    EXPECT_EQ(seeds[0], 0x42D0D7C4u);
    EXPECT_EQ(seeds[1], 0xE9260053u);
    EXPECT_EQ(seeds[127], 0x00AC9E39u);
}

}  // namespace
}  // namespace tarnid
