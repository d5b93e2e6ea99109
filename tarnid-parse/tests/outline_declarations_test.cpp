/*
 * Checks the declaration side of an outline: the text helpers strip_quotes, declaration_line and
 * first_named_child_of_kind, and the entries that symbol-query matches become. outline_of parses
 * with a language's real grammar entry. entry_with_query builds an entry around the same language
 * with a single custom symbol query, so capture shapes the built-in queries never use can be
 * driven through build_outline. entries_of flattens each entry to "name kind line-end".
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "outline/build_outline.h"
#include "support/no_budget.h"
#include "textutil/line_facts.h"
#include "textutil/outline_helpers.h"

namespace tarnid {
namespace {

// A function-local static, so every case parses with the one context built on the first call.
AnalysisContext& shared_context() {
    static AnalysisContext context;
    return context;
}

// Takes the grammar entry separately from the language name, so cases can pass an entry built by
// entry_with_query. If the parse fails, the failure is recorded and an empty Outline is returned.
Outline outline_with(const GrammarEntry& entry, std::string_view language, const std::string& text,
                     std::string_view abs_path = "/src/file") {
    const TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(shared_context(), language, index, testing::kUnreachableBudget);
    EXPECT_TRUE(parsed.tree) << language << ": " << parsed.reason;
    if (!parsed.tree) return {};
    return build_outline(entry, index, parsed.tree.get(), language, abs_path);
}

// Looks up the real entry for the language. A missing entry is recorded and yields an empty
// Outline rather than a dereference.
Outline outline_of(std::string_view language, const std::string& text) {
    const GrammarEntry* entry = grammar_entry(shared_context().grammars, language);
    EXPECT_NE(entry, nullptr) << language;
    if (!entry) return {};
    return outline_with(*entry, language, text);
}

// A grammar entry for `language` whose only query is the given symbol query text.
GrammarEntry entry_with_query(std::string_view language, const char* query_text) {
    // The new entry takes its own language handle through ts_language_copy, so it does not hold
    // the pointer stored in the shared grammar table.
    const GrammarEntry* real = grammar_entry(shared_context().grammars, language);
    EXPECT_NE(real, nullptr) << language;
    GrammarEntry entry;
    if (!real) return entry;
    entry.language.reset(ts_language_copy(real->language.get()));
    // A null query_text leaves outlineQuery empty. NoSymbolQueryStillRunsTheLaterStages relies on
    // that to run the later stages alone.
    if (query_text) {
        EXPECT_TRUE(compile_outline_query(entry.language.get(), query_text, std::nullopt, std::nullopt,
                                          std::nullopt, entry.outlineQuery))
            << query_text;
    }
    return entry;
}

// "name kind line-end" per entry, so a failing case shows the whole outline.
std::vector<std::string> entries_of(const Outline& outline) {
    std::vector<std::string> out;
    for (const OutlineEntry& e : outline.entries) {
        out.push_back(e.name + " " + e.kind + " " + std::to_string(e.line) + "-" +
                      (e.end_line ? std::to_string(*e.end_line) : std::string("none")));
    }
    return out;
}

using Lines = std::vector<std::string>;

// ---- shared helpers ----

TEST(OutlineDeclHelpers, StripQuotesRemovesBothQuoteKindsOnly) {
    // Every single and double quote is removed wherever it appears, not only at the ends: "'a\"b'"
    // gives "ab". Backticks and multi-byte characters pass through unchanged.
    EXPECT_EQ(strip_quotes("'a\"b'"), "ab");
    EXPECT_EQ(strip_quotes("`tpl`"), "`tpl`");
    EXPECT_EQ(strip_quotes("\"'\"'"), "");
    EXPECT_EQ(strip_quotes("./x-\xC3\xA9.js"), "./x-\xC3\xA9.js");
    EXPECT_EQ(strip_quotes(""), "");
}

// start and expected are zero-based indexes into lines. end, when set, bounds the scan.
struct DeclLineCase {
    const char* name;
    std::vector<std::string_view> lines;
    std::size_t start;
    std::optional<std::size_t> end;
    std::size_t expected;
};

// declaration_line scans forward from start past blank lines, decorator and attribute lines, and
// lines inside their parentheses. It returns the first other line, or start when no such line is
// found in the window. Parenthesis depth never goes below zero. With "@route(" … "methods=[])",
// the depth returns to zero on index 2, so index 3 is returned.
TEST(OutlineDeclHelpers, DeclarationLineSkipsBlanksDecoratorsAndTheirArguments) {
    // Forty-one decorators push the declaration past the window, so the result falls back to
    // start, 0. With forty decorators the declaration sits at index 40, the last index the window
    // reaches, and 40 is returned.
    const std::vector<std::string_view> forty_one_decorators(41, "@d");
    std::vector<std::string_view> past_window = forty_one_decorators;
    past_window.push_back("def f():");
    std::vector<std::string_view> at_window_end(40, "@d");
    at_window_end.push_back("def f():");
    const std::vector<DeclLineCase> cases = {
        {"no lines", {}, 7, std::nullopt, 7},
        {"plain", {"x", "def f():"}, 1, std::nullopt, 1},
        {"decorators and blank", {"@a", "", "  @b(1)", "\t", "def f():"}, 0, std::nullopt, 4},
        {"rust attributes", {"#[inline]", "  #[cfg(test)]", "pub fn f() {}"}, 0, std::nullopt, 2},
        {"multi-line decorator arguments", {"@route(", "  \"/x\",", "  methods=[])", "def f():"}, 0, std::nullopt, 3},
        {"more closers than openers clamp to zero", {"@a)", "def f():"}, 0, std::nullopt, 1},
        {"end bounds the window", {"@a", "@b", "def f():"}, 0, std::size_t{1}, 0},
        {"end before start", {"@a", "def f():"}, 1, std::size_t{0}, 1},
        {"start past the last line", {"def f():"}, 3, std::nullopt, 3},
        {"window of forty lines past start", past_window, 0, std::nullopt, 0},
        {"last line of the window", at_window_end, 0, std::nullopt, 40},
        {"unclosed parenthesis hides the rest", {"@a(", "def f():", "x"}, 0, std::nullopt, 0},
        {"js white space only is blank", {"\xC2\xA0\xE3\x80\x80", "def f():"}, 0, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        // LineFacts is built from each case's own lines, so facts from one case never carry over
        // into the next.
        LineFacts facts(c.lines);
        EXPECT_EQ(declaration_line(facts, c.start, c.end), c.expected) << c.name;
    }
}

// Parses a real TypeScript export statement to show how first_named_child_of_kind searches. It
// takes the first named child, in the node's own child order, whose type is in the list. Anonymous
// tokens such as "export" and "from" never match, and an empty list matches nothing.
TEST(OutlineDeclHelpers, FirstNamedChildOfKindSkipsAnonymousChildren) {
    const std::string text = "export { a } from \"m\";\n";
    const TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(shared_context(), "typescript", index, testing::kUnreachableBudget);
    ASSERT_TRUE(parsed.tree);
    const TSNode statement = ts_node_named_child(ts_tree_root_node(parsed.tree.get()), 0);
    ASSERT_STREQ(ts_node_type(statement), "export_statement");

    const auto clause = first_named_child_of_kind(statement, {"namespace_export", "export_clause"});
    ASSERT_TRUE(clause);
    EXPECT_STREQ(ts_node_type(*clause), "export_clause");
    const auto source = first_named_child_of_kind(statement, {"string", "export_clause"});
    ASSERT_TRUE(source);
    EXPECT_STREQ(ts_node_type(*source), "export_clause");  // child order decides, not list order
    EXPECT_FALSE(first_named_child_of_kind(statement, {"export", "from"}));  // anonymous tokens
    EXPECT_FALSE(first_named_child_of_kind(statement, {}));
    const TSNode leaf = ts_node_named_child(*clause, 0);
    // Asked one level below the first specifier, where no named child is an identifier, the search
    // comes back empty.
    EXPECT_FALSE(first_named_child_of_kind(ts_node_named_child(leaf, 0), {"identifier"}));
}

// ---- symbol query matches ----

TEST(OutlineDecl, PythonDecoratorsAndMethods) {
    const std::string text =
        "@first\n"              // 1
        "# between decorators\n"  // 2
        "@second(\n"            // 3
        "    arg)\n"            // 4
        "def top():\n"          // 5
        "    pass\n"            // 6
        "\n"                    // 7
        "class Box:\n"          // 8
        "    def open(self):\n"  // 9
        "        pass\n"        // 10
        "\n"                    // 11
        "    @property\n"       // 12
        "    def size(self):\n"  // 13
        "        return 1\n";   // 14
    // The expected spans come from the line numbers noted beside each line of the text above.
    const Outline outline = outline_of("python", text);
    EXPECT_EQ(entries_of(outline),
              (Lines{"top function 1-6", "Box class 8-14", "open method 9-10", "size method 12-14"}));
}

TEST(OutlineDecl, RustAttributesStopAtACommentAndImplMethods) {
    const std::string text =
        "// helpers\n"                  // 1
        "#[inline]\n"                   // 2
        "#[must_use]\n"                 // 3
        "pub fn add(a: i32) -> i32 {\n"  // 4
        "    a\n"                       // 5
        "}\n"                           // 6
        "pub trait Shape {\n"           // 7
        "    fn area(&self) -> f64;\n"  // 8
        "}\n"                           // 9
        "struct Point;\n"               // 10
        "impl Point {\n"                // 11
        "    /// doc\n"                 // 12
        "    #[cfg(test)]\n"            // 13
        "    pub fn new() -> Self {\n"  // 14
        "        Point\n"               // 15
        "    }\n"                       // 16
        "}\n";                          // 17
    const Outline outline = outline_of("rust", text);
    EXPECT_EQ(entries_of(outline), (Lines{"add function 2-6", "Shape interface 7-9", "Point class 10-10",
                                          "new method 13-16"}));
}

// Inside a class, the first decorator starts the method, so handle begins at 4. The exported
// function is recorded both as an entry and as an export.
TEST(OutlineDecl, TypescriptDecoratedMethodAndExportedFunction) {
    const std::string text =
        "export function run(): void {\n"  // 1
        "}\n"                               // 2
        "class Service {\n"                 // 3
        "  @Inject()\n"                     // 4
        "  @Log\n"                          // 5
        "  handle(): void {}\n"             // 6
        "}\n";                              // 7
    const Outline outline = outline_of("typescript", text);
    EXPECT_EQ(entries_of(outline), (Lines{"run function 1-2", "Service class 3-7", "handle method 4-6"}));
    ASSERT_EQ(outline.exports.size(), 1u);
    EXPECT_EQ(outline.exports[0].name, "run");
}

// language selects the grammar entry used by outline_of, and expected holds the whole flattened
// outline.
struct KindCase {
    const char* language;
    std::string text;
    Lines expected;
};

// Each capture name maps to a kind. A C struct is a class, while typedef and enum are types. A
// Ruby module is a type and a PHP trait is an interface. A Go method with a receiver is a function
// and a C# struct is a class. Both the in-class declaration of draw and its out-of-class
// definition are methods. Each declarator in "const x = 1, y = 2" gives its own entry.
TEST(OutlineDecl, CaptureNamesGiveTheirKinds) {
    const std::vector<KindCase> cases = {
        {"c",
         "struct Point { int x; };\ntypedef int num;\nenum Color { RED };\nint main(void) { return 0; }\nint decl(int);\n",
         {"Point class 1-1", "num type 2-2", "Color type 3-3", "main function 4-4", "decl function 5-5"}},
        {"ruby",
         "module Tools\n  class Hammer\n    def hit\n    end\n  end\nend\n",
         {"Tools type 1-6", "Hammer class 2-5", "hit function 3-4"}},
        {"typescript",
         "interface Shape {}\ntype Id = string;\nenum Color { Red }\nabstract class Base {\n  abstract run(): void;\n}\n"
         "const x = 1, y = 2;\n",
         {"Shape interface 1-1", "Id type 2-2", "Color enum 3-3", "Base class 4-6", "run method 5-5",
          "x variable 7-7", "y variable 7-7"}},
        {"cpp",
         "namespace app {\nclass Widget {\n  void draw();\n};\n}\nvoid Widget::draw() {}\n",
         {"app namespace 1-5", "Widget class 2-4", "draw method 3-3", "draw method 6-6"}},
        {"php", "<?php\ntrait Greets {}\ninterface Named {}\n", {"Greets interface 2-2", "Named interface 3-3"}},
        {"go", "package p\n\nfunc (r *R) Run() {}\n\ntype R struct{}\n", {"Run function 3-3", "R type 5-5"}},
        {"csharp", "namespace N {\n  interface I {}\n  struct S {}\n}\n",
         {"N namespace 1-4", "I interface 2-2", "S class 3-3"}},
        {"javascript", "class A {\n  m() {}\n}\nlet v = 1;\n", {"A class 1-3", "m method 2-2", "v variable 4-4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entries_of(outline_of(c.language, c.text)), c.expected) << c.language;
    }
}

// Query shapes the built-in texts never use: a name without a kind, a kind outside the table, a
// later capture of a role that is already taken.
TEST(OutlineDecl, CaptureRolesOfUnusualMatches) {
    const std::string decorated = "@d\ndef f(a):\n    pass\n";
    struct RoleCase {
        const char* query;
        std::string text;
        Lines expected;
    };
    const std::vector<RoleCase> cases = {
        {"(function_definition name: (identifier) @name)", decorated, {"f unknown 2-3"}},
        // Without a kind the line is the name's own, the end line its parent's.
        {"(parenthesized_expression (identifier) @name)", "x = (\n    y\n)\n", {"y unknown 2-3"}},
        {"(function_definition name: (identifier) @name) @thing", decorated, {"f unknown 1-3"}},
        {"(function_definition name: (identifier) @name parameters: (parameters (identifier) @name)) @func", decorated,
         {"f function 1-3"}},
        {"(decorated_definition (decorator) @class definition: (function_definition name: (identifier) @name) @func)",
         decorated, {"f class 1-1"}},
        {"(function_definition parameters: (parameters) @func)", decorated, {}},
        {"(function_definition name: (identifier) @name) @import", decorated, {}},
    };
    for (const auto& c : cases) {
        // Each custom query is compiled against the real Python language, so the cases change only
        // the query.
        const GrammarEntry entry = entry_with_query("python", c.query);
        EXPECT_EQ(entries_of(outline_with(entry, "python", c.text)), c.expected) << c.query;
    }
}

TEST(OutlineDecl, ExportCaptureWithANameAddsNoEntry) {
    // An @export capture that also captures a name records an export under that name, not an
    // outline entry.
    const GrammarEntry entry =
        entry_with_query("typescript", "(export_statement (lexical_declaration (variable_declarator name: (identifier) @name))) @export");
    const Outline outline = outline_with(entry, "typescript", "export const a = 1;\n");
    EXPECT_TRUE(outline.entries.empty());
    ASSERT_EQ(outline.exports.size(), 1u);
    EXPECT_EQ(outline.exports[0].name, "a");
}

TEST(OutlineDecl, NoSymbolQueryStillRunsTheLaterStages) {
    const GrammarEntry entry = entry_with_query("javascript", nullptr);
    // The text is parsed with the real grammar, but the entry carries no symbol query, so any
    // export can come only from the CommonJS stage.
    const Outline outline = outline_with(entry, "javascript", "function f() {}\nmodule.exports = { f };\n");
    EXPECT_TRUE(outline.entries.empty());
    ASSERT_EQ(outline.exports.size(), 1u);  // the CommonJS rule ran, with no declaration to take lines from
    EXPECT_EQ(outline.exports[0].name, "f");
    EXPECT_EQ(outline.exports[0].kind, "variable");
    EXPECT_EQ(outline.exports[0].line, 1u);
    EXPECT_FALSE(outline.exports[0].end_line);
}

TEST(OutlineDecl, NamesAreCopiedByteForByteAndLinesCountLineFeedsOnly) {
    const std::string text = "\xC3\xA9t\xC3\xA9 = 1\r\n\r\ndef caf\xC3\xA9():\r\n    pass\r\n";
    EXPECT_EQ(entries_of(outline_of("python", text)), (Lines{"caf\xC3\xA9 function 3-4"}));
}

}  // namespace
}  // namespace tarnid
