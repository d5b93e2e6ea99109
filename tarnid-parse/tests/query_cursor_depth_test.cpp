// The query cursor skips the states that began too far above it to advance, and its depths and
// capture lists are 32 bits wide. Skipping must keep every match and its order: checked against
// a cursor that looks at every state, on the samples and on deeply nested code of many languages,
// with the outline's queries. Past 65,535 levels matches must still be found whole.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "support/no_budget.h"
#include "support/query_matches.h"
#include "support/samples.h"
#include "ts_handles.h"

extern "C" void ts_query_cursor_set_looks_at_every_state(TSQueryCursor* self, bool looks);

namespace tarnid {
namespace {

// `text` with every "{i}" replaced by `level`.
std::string at_level(std::string text, int level) {
    const std::string mark = "{i}";
    const std::string value = std::to_string(level);
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

// Code nested `depth` levels deep: head, then each level's opening, then the closings, then tail.
struct Nesting {
    const char* language;
    const char* head;
    const char* open;
    const char* close;
    const char* tail;
    int depth;
};

std::string nested_text(const Nesting& n) {
    std::string text = n.head;
    for (int i = 0; i < n.depth; ++i) text += at_level(n.open, i);
    for (int i = n.depth - 1; i >= 0; --i) text += at_level(n.close, i);
    return text + n.tail;
}

// Levels full of what the outline's patterns look for: declarations with comments, decorators and
// modifiers before them, imports, exports, calls with receivers, bindings.
const Nesting kNestings[] = {
    {"javascript", "", "// f{i}\nexport function f{i}(a, b = g{i}(a)) {\n  const m{i} = require('m{i}');\n"
     "  m{i}.run{i}(a).then(() => import('d{i}'));\n  class K{i} extends B{i} { static s{i}() {} }\n", "}\n", "", 200},
    {"javascript", "x", ".m{i}(a{i})", "", ";\n", 2000},
    {"javascript", "", "f{i}(", ")", ";\n", 3000},
    {"typescript", "", "/** doc {i} */\nexport namespace N{i} {\n  import q{i} = require('q{i}');\n"
     "  export function f{i}<T>(x: T): T { return g{i}(x); }\n  export interface I{i} { a: number }\n"
     "  @dec{i}() export class C{i} { private m{i}(): void { this.n{i}(); } }\n", "}\n", "", 200},
    {"rust", "", "/// doc {i}\n#[attr{i}]\npub mod m{i} {\n  use a{i}::{b, c};\n  pub fn f{i}(x: u8) -> u8 { g{i}(x) }\n"
     "  impl S{i} { fn h{i}(&self) { self.k{i}(); } }\n", "}\n", "", 200},
    {"rust", "", "impl S { fn f{i}() {\n", "}}\n", "", 300},
    {"cpp", "", "namespace n{i} {\n// doc {i}\ntemplate <typename T> class C{i} : public B{i} {\npublic:\n"
     "  int m{i}(int a) { return g{i}(a); }\n  static void s{i}();\n", "};\n}\n", "", 200},
    {"c", "void f(void) ", "{ int x{i} = g{i}(a); struct s{i} { int a; } v{i}; h{i}(&v{i});\n", "}\n", "", 300},
    {"css", "", ".a{i} > .b{i}:hover { color: red; @media (max-width: {i}px) {\n", "}}\n", "", 200},
    {"java", "", "/** doc {i} */\n@Ann{i}\npublic class C{i} extends B{i} implements I{i} {\n"
     "  public int m{i}(int a) { return g{i}(a); }\n  private static final int F{i} = h{i}();\n", "}\n", "", 200},
    {"ruby", "", "# doc {i}\nmodule M{i}\n  require 'm{i}'\n  class C{i} < B{i}\n    def m{i}(a)\n      g{i}(a)\n    end\n",
     "  end\nend\n", "", 200},
    {"go", "package p\nfunc main() {\n", "func() {\n  g{i}(x)\n  y{i} := m{i}.K{i}(z)\n", "}()\n", "}\n", 300},
    {"lua", "", "local function f{i}(a)\n  local m{i} = require('m{i}')\n  g{i}(a)\n  m{i}.k{i}(a)\n", "end\n", "", 300},
    {"php", "<?php\n", "function f{i}($a) {\n  g{i}($a);\n  $o->m{i}();\n  class C{i} extends B{i} {}\n", "}\n", "", 200},
    {"csharp", "", "/// doc {i}\nnamespace N{i} {\n  using U{i};\n  public class C{i} : B{i} {\n"
     "    public int M{i}(int a) { return G{i}(a); }\n", "}\n}\n", "", 200},
    {"kotlin", "", "/** doc {i} */\nclass C{i} : B{i}() {\n  fun m{i}(a: Int): Int = g{i}(a)\n", "}\n", "", 200},
    {"swift", "", "/// doc {i}\nclass C{i}: B{i} {\n  func m{i}(a: Int) -> Int { return g{i}(a) }\n", "}\n", "", 200},
    {"elixir", "", "defmodule M{i} do\n  @doc \"d{i}\"\n  def f{i}(a), do: g{i}(a)\n  alias A{i}\n", "end\n", "", 200},
    {"scala", "", "/** doc {i} */\nobject O{i} {\n  import a{i}._\n  def f{i}(a: Int): Int = g{i}(a)\n", "}\n", "", 200},
};

// Python nests by indentation, which the table's fixed texts cannot give.
std::string nested_python(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        const std::string pad(static_cast<std::size_t>(4 * i), ' ');
        text += pad + at_level("@dec{i}\n", i) + pad + at_level("def f{i}(a, b=c{i}()):\n", i);
        text += pad + at_level("    \"\"\"doc {i}\"\"\"\n", i) + pad + at_level("    import m{i}\n", i);
        text += pad + at_level("    g{i}(a); m{i}.k{i}()\n", i);
    }
    return text + std::string(static_cast<std::size_t>(4 * depth), ' ') + "pass\n";
}

struct Source {
    std::string language;
    std::string text;
    std::string label;
};

std::vector<Source> sources() {
    std::vector<Source> out;
    for (const auto& sample : testing::kSampleFiles) out.push_back({sample.language, testing::read_sample(sample), sample.file});
    for (const auto& n : kNestings) {
        std::string text = nested_text(n);
        out.push_back({n.language, text, std::string(n.language) + " nested " + std::to_string(n.depth)});
        // The same on one line.
        for (char& c : text) c = c == '\n' ? ' ' : c;
        out.push_back({n.language, text, std::string(n.language) + " one line " + std::to_string(n.depth)});
    }
    out.push_back({"python", nested_python(60), "python nested 60"});
    return out;
}

TEST(QueryCursorDepth, SkippingStatesKeepsEveryMatchAndItsOrder) {
    AnalysisContext context;
    int compared = 0;
    for (const Source& source : sources()) {
        const GrammarEntry* entry = grammar_entry(context.grammars, source.language);
        ASSERT_NE(entry, nullptr) << source.language;
        const TextIndex index = build_text_index(source.text);
        ParseOutcome parsed = parse_text(context, source.language, index, testing::kUnreachableBudget);
        ASSERT_TRUE(parsed.tree) << source.label;
        const TSNode root = ts_tree_root_node(parsed.tree.get());
        for (const TSQuery* query : {entry->outlineQuery.query.get(), entry->regexQuery.get()}) {
            if (!query) continue;
            QueryCursorHandle skipping(ts_query_cursor_new());
            QueryCursorHandle looking(ts_query_cursor_new());
            ts_query_cursor_set_looks_at_every_state(looking.get(), true);
            const std::vector<std::string> expected = testing::all_matches(query, root, looking.get());
            EXPECT_EQ(testing::all_matches(query, root, skipping.get()), expected) << source.label;
            ++compared;
        }
    }
    EXPECT_GE(compared, 60);
}

// Random queries with quantifiers, alternatives and anchors over random nested JSON: the shapes
// that leave states waiting for later siblings, split them and defer their finish.
std::string random_json(std::mt19937& rng, int depth) {
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    if (depth == 0 || pick(5) == 0) {
        static const char* const kValues[] = {"1", "\"s\"", "null", "true", "[]", "{}"};
        return kValues[pick(6)];
    }
    const bool object = pick(3) == 0;
    std::string out = object ? "{" : "[";
    const int count = 1 + pick(4);
    const int deep = pick(count);  // one child carries the nesting on
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        if (object) out += "\"k" + std::to_string(i) + "\":";
        out += random_json(rng, i == deep ? depth - 1 : std::min(depth - 1, 2));
    }
    return out + (object ? "}" : "]");
}

std::string random_pattern(std::mt19937& rng, int depth) {
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kLeaves[] = {"(number)", "(string)", "(null)", "(true)",
                                          "(_)",      "(pair)",   "(array)", "(object)"};
    static const char* const kParents[] = {"(array", "(object", "(pair", "(_"};
    static const char* const kQuantifiers[] = {"", "", "?", "*", "+"};
    static const char* const kCaptures[] = {"", " @a", " @b"};
    std::string out;
    // Repeated nodes only of leaves, alternatives only of leaves: a repeated subtree capture
    // splits states per subset and nested alternatives multiply the compiled query.
    if (depth == 0 || pick(3) == 0) {
        out = std::string(kLeaves[pick(8)]) + kQuantifiers[pick(5)];
    } else if (pick(4) == 0) {
        out = std::string("[") + kLeaves[pick(8)] + " " + kLeaves[pick(8)] + "]" + (pick(2) ? "?" : "");
    } else {
        out = kParents[pick(4)];
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i) out += (pick(4) == 0 ? " . " : " ") + random_pattern(rng, depth - 1);
        out += std::string(")") + (pick(2) ? "?" : "");
    }
    return out + kCaptures[pick(3)];
}

TEST(QueryCursorDepth, RandomQueriesOverRandomTreesMatchAlike) {
    AnalysisContext context;
    const GrammarEntry* entry = grammar_entry(context.grammars, "json");
    ASSERT_NE(entry, nullptr);
    std::mt19937 rng(20261214);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string text = random_json(rng, 6 + static_cast<int>(rng() % 35));
        std::string pattern;
        for (int i = 0; i < 3; ++i) {
            // Half of them grouped: a group's first step may lie below the pattern's root.
            const std::string one = random_pattern(rng, 2);
            pattern += (rng() % 2 ? "(" + one + ")" : one) + " @m" + std::to_string(i) + "\n";
        }
        const QueryHandle query = testing::compile_query(entry->language.get(), pattern);
        if (!query) continue;  // a quantifier the grammar cannot hold
        const TextIndex index = build_text_index(text);
        ParseOutcome parsed = parse_text(context, "json", index, testing::kUnreachableBudget);
        ASSERT_TRUE(parsed.tree);
        const TSNode root = ts_tree_root_node(parsed.tree.get());
        QueryCursorHandle skipping(ts_query_cursor_new());
        QueryCursorHandle looking(ts_query_cursor_new());
        ts_query_cursor_set_looks_at_every_state(looking.get(), true);
        EXPECT_EQ(testing::all_matches(query.get(), root, skipping.get()),
                  testing::all_matches(query.get(), root, looking.get()))
            << pattern << "\n" << text;
        ++compared;
    }
    EXPECT_GE(compared, 100);
}

// 70,000 nested arrays `[i, [...], i]`: a state per level waits, with its capture list, for the
// number after the inner array. Every level must match with its own two numbers.
TEST(QueryCursorDepth, LevelsPastSixtyFiveThousandMatchWithTheirOwnCaptures) {
    constexpr int kLevels = 70000;
    std::string text;
    for (int i = 0; i < kLevels; ++i) text += "[" + std::to_string(i) + ",";
    text += "[]";
    for (int i = kLevels - 1; i >= 0; --i) text += "," + std::to_string(i) + "]";
    // Parsed without the job's time budget, which a loaded machine could overrun.
    AnalysisContext context;
    const GrammarEntry* entry = grammar_entry(context.grammars, "json");
    ASSERT_NE(entry, nullptr);
    const std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
    ASSERT_TRUE(ts_parser_set_language(parser.get(), entry->language.get()));
    const TreeHandle tree(ts_parser_parse_string(parser.get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
    ASSERT_TRUE(tree);
    const std::string pattern = "(array . (number) @a . (array) . (number) @b .)";
    const QueryHandle query = testing::compile_query(entry->language.get(), pattern);
    ASSERT_NE(query, nullptr);

    QueryCursorHandle cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), query.get(), ts_tree_root_node(tree.get()));
    const auto text_of = [&](TSNode node) {
        return text.substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node));
    };
    std::set<std::string> levels;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        ASSERT_EQ(match.capture_count, 2);
        const std::string a = text_of(match.captures[0].node);
        ASSERT_EQ(a, text_of(match.captures[1].node));
        EXPECT_TRUE(levels.insert(a).second) << a;
    }
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(kLevels));
    EXPECT_FALSE(ts_query_cursor_did_exceed_match_limit(cursor.get()));
}

}  // namespace
}  // namespace tarnid
