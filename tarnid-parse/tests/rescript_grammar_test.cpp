// The rescript grammar, run from its WebAssembly build: trees of the language's constructs,
// error recovery, a whole job, one instance per context, and a trap that is contained.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "driver/run_job.h"
#include "byte_streams.h"
#include "cli/job_loop.h"
#include "panic.h"
#include "support/frames.h"
#include "support/no_budget.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "ts_language_layout.h"

namespace tarnid {
namespace {

// Tests the rescript grammar through whole parses, the command line, grammar instances, a forced
// trap, a scanner that cannot advance, one job and a job loop. Each test that parses goes through
// tree_of, which turns the outcome into the root's S-expression or into "declined: " and the
// reason, so a declined parse fails as a string mismatch. An AnalysisContext holds the grammar
// entries, so tests that need separate instances make separate contexts. make_trap damages the
// instance behind an entry and is shared by the trap test and the job loop test, which both expect
// later parses in that context to fail.
std::string tree_of(AnalysisContext& context, const std::string& text) {
    const TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(context, "rescript", index, testing::kUnreachableBudget);
    if (!parsed.tree) return std::string("declined: ") + std::string(parsed.reason);
    char* sexp = ts_node_string(ts_tree_root_node(parsed.tree.get()));
    std::string result(sexp);
    std::free(sexp);
    return result;
}

// One expected parse: what labels a failure, source is the rescript text and tree is the exact
// S-expression that ts_node_string prints for its root.
struct TreeCase {
    const char* what;
    const char* source;
    const char* tree;
};

// Other tests pick cases by index: kTrees[0] (modules) is the usual well-formed input, and
// kTrees[7] (comments) is the case whose nested block comment needs the external scanner.
const TreeCase kTrees[] = {
    {"modules", "module M = {\n  let x = 1\n}\nmodule N = M\n",
     "(source_file (module_declaration (module_binding name: (module_identifier) definition: (block "
     "(let_declaration (let_binding pattern: (value_identifier) body: (number)))))) (module_declaration "
     "(module_binding name: (module_identifier) definition: (module_identifier))))"},
    {"let bindings", "let a = 1\nlet rec f = n => n\nlet (b, c) = (2, \"c\")\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (number))) (let_declaration "
     "(let_binding pattern: (value_identifier) body: (function parameter: (value_identifier) body: "
     "(value_identifier)))) (let_declaration (let_binding pattern: (tuple_pattern (tuple_item_pattern "
     "(value_identifier)) (tuple_item_pattern (value_identifier))) body: (tuple (number) (string "
     "(string_fragment))))))"},
    {"functions", "let add = (a, b) => a + b\nlet g = (~x, ~y=2, ()) => x * y\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (function parameters: "
     "(formal_parameters (parameter (value_identifier)) (parameter (value_identifier))) body: "
     "(binary_expression left: (value_identifier) right: (value_identifier))))) (let_declaration (let_binding "
     "pattern: (value_identifier) body: (function parameters: (formal_parameters (parameter (labeled_parameter "
     "(value_identifier))) (parameter (labeled_parameter (value_identifier) default_value: (number))) "
     "(parameter (unit))) body: (binary_expression left: (value_identifier) right: (value_identifier))))))"},
    {"types", "type t = A | B(int)\ntype r = {mutable n: int, s: option<string>}\n",
     "(source_file (type_declaration (type_binding name: (type_identifier) body: (variant_type "
     "(variant_declaration (variant_identifier)) (variant_declaration (variant_identifier) (variant_parameters "
     "(type_identifier)))))) (type_declaration (type_binding name: (type_identifier) body: (record_type "
     "(record_type_field (property_identifier) (type_annotation (type_identifier))) (record_type_field "
     "(property_identifier) (type_annotation (generic_type (type_identifier) (type_arguments "
     "(type_identifier)))))))))"},
    {"externals", "@val external now: unit => float = \"Date.now\"\n",
     "(source_file (decorator (decorator_identifier)) (external_declaration (value_identifier) (type_annotation "
     "(function_type (function_type_parameters (unit_type)) (type_identifier))) (string (string_fragment))))"},
    {"JSX", "let e = <Comp a=\"1\" b={x}> <span /> </Comp>\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (jsx_element open_tag: "
     "(jsx_opening_element name: (jsx_identifier) attribute: (jsx_attribute (property_identifier) (string "
     "(string_fragment))) attribute: (jsx_attribute (property_identifier) (jsx_expression (expression_statement "
     "(value_identifier))))) (jsx_self_closing_element name: (jsx_identifier)) close_tag: (jsx_closing_element "
     "name: (jsx_identifier))))))"},
    {"pipes", "let v = xs->Belt.Array.map(f)->Js.log\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (pipe_expression "
     "(pipe_expression (value_identifier) (call_expression function: (value_identifier_path "
     "(module_identifier_path (module_identifier) (module_identifier)) (value_identifier)) arguments: "
     "(arguments (value_identifier)))) (value_identifier_path (module_identifier) (value_identifier))))))"},
    // Nested block comments are the external scanner's work.
    {"comments", "// line\n/* block /* nested */ still */\nlet x = 1 /* tail */\n",
     "(source_file (comment) (comment) (let_declaration (let_binding pattern: (value_identifier) body: "
     "(number))) (comment))"},
    // No line feed after the last comment: the scanner must stop at the end of the input.
    {"comment at the end", "let x = 1 // end",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (number))) (comment))"},
    {"escaped strings", "let s = \"tab\\t quote\\\" \\\\ \\u{1F600}\"\nlet c = '\\n'\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (string (string_fragment) "
     "(escape_sequence) (string_fragment) (escape_sequence) (string_fragment) (escape_sequence) "
     "(string_fragment) (escape_sequence)))) (let_declaration (let_binding pattern: (value_identifier) body: "
     "(character (escape_sequence)))))"},
    {"unicode", "let greeting = \"Grüße, 世界 🎉\"\n// コメント ✓\nlet t = `ünï ${greeting}`\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (string (string_fragment)))) "
     "(comment) (let_declaration (let_binding pattern: (value_identifier) body: (template_string "
     "(template_string_content (template_substitution (value_identifier)))))))"},
    // Broken input: the parse recovers, and what follows the damage is parsed again.
    {"broken middle", "let ok = 1\nlet bad = if {\nlet fine = 2\n",
     "(source_file (let_declaration (let_binding pattern: (value_identifier) body: (number))) (ERROR "
     "(value_identifier) (let_declaration (let_binding pattern: (value_identifier) body: (number)))))"},
    {"broken record", "type t = {a: int,\nlet z = 3\n",
     "(source_file (ERROR (type_identifier) (record_type_field (property_identifier) (type_annotation "
     "(type_identifier))) (UNEXPECTED 'z')) (expression_statement (number)))"},
    {"unclosed tuple", "let x = (1, \nlet y = 2\n",
     "(ERROR (value_identifier) (number) (mutation_expression (value_identifier) (ERROR (UNEXPECTED 'y')) "
     "(number)))"},
};

// One context serves every parse, so any state a parse left in the shared parser or scanner would
// show up as a wrong tree in a later case.
TEST(RescriptGrammar, TreesOfTheLanguagesConstructsAndOfBrokenInput) {
    AnalysisContext context;
    for (const TreeCase& c : kTrees) EXPECT_EQ(tree_of(context, c.source), c.tree) << c.what;
    // Once more in reverse order: no scanner or lexer state carries over from one parse to the next.
    for (auto it = std::rbegin(kTrees); it != std::rend(kTrees); ++it) EXPECT_EQ(tree_of(context, it->source), it->tree) << it->what;
}

// Runs the built tarnid program on a file in a temporary directory, so this also covers argument
// handling and output: exit status 0, nothing on stderr, and stdout exactly the tree and one line
// feed.
TEST(RescriptGrammar, TreeModePrintsTheTree) {
    testing::TempDir dir;
    const auto r = testing::run_tarnid({"--tree", "rescript", dir.write("M.res", kTrees[0].source)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(kTrees[0].tree) + "\n");
}

// Different contexts must give different language pointers, while a second lookup in the same
// context must return the same entry.
TEST(RescriptGrammar, EachContextHasItsOwnInstanceAndReleasesIt) {
    AnalysisContext first;
    AnalysisContext second;
    const GrammarEntry* a = grammar_entry(first.grammars, "rescript");
    const GrammarEntry* b = grammar_entry(second.grammars, "rescript");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->language.get(), b->language.get());
    EXPECT_EQ(grammar_entry(first.grammars, "rescript"), a);  // built once per context
    // Interleaved parses through both instances, the scanner busy in each.
    for (const TreeCase& c : kTrees) {
        // Alternating between the two contexts makes each instance's scanner serve a parse while
        // the other's still holds state from the case before.
        EXPECT_EQ(tree_of(first, c.source), c.tree) << c.what;
        EXPECT_EQ(tree_of(second, c.source), c.tree) << c.what;
    }
    // Far more contexts than can live at once, one after another: each gets an instance.
    for (int i = 0; i < 40; ++i) {
        // Each context is destroyed at the end of its iteration, so all 40 instances are built
        // only if a destroyed context gives its instance back.
        AnalysisContext context;
        ASSERT_EQ(tree_of(context, kTrees[7].source), kTrees[7].tree) << i;
    }
}

// Makes the instance behind the entry trap: the scanner is told to restore its state into an
// address far outside its linear memory.
void make_trap(const GrammarEntry& entry) {
    // A pointer that create never returned, handed straight to the scanner's deserialize with four
    // bytes of state.
    void* outside = reinterpret_cast<void*>(std::uintptr_t{0xFFFFFF00u});
    const char state[4] = {1, 2, 3, 4};
    // The call goes through the language's function table and not through a parse, so the trap
    // happens outside any parse and is only recorded on the entry's wasm_grammar.
    entry.language->external_scanner.deserialize(outside, state, sizeof state);
}

TEST(RescriptGrammar, ATrapStopsTheInstanceAndFailsTheParseInsteadOfTheProcess) {
    AnalysisContext context;
    const GrammarEntry* entry = grammar_entry(context.grammars, "rescript");
    ASSERT_NE(entry, nullptr);
    // No fault is recorded before make_trap, so the fault checked next can only have come from the
    // trap.
    ASSERT_EQ(entry->wasm_grammar->fault(), "");
    make_trap(*entry);
    // The recorded text names the grammar and then the kind of trap.
    EXPECT_EQ(entry->wasm_grammar->fault(), "the rescript grammar trapped: Out-of-bounds access in linear memory or a table");
    // From now on the module is not run again, and a parse ends at once (well inside its budget).
    const TextIndex index = build_text_index("let x = 1\n");
    const auto start = std::chrono::steady_clock::now();
    // The parse is given a budget it cannot reach, so the check that follows shows it is the
    // recorded fault that ends the call at once with InternalFailure, well under half of
    // kParseBudget.
    EXPECT_THROW(parse_text(context, "rescript", index, testing::kUnreachableBudget), InternalFailure);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kParseBudget / 2);
    // A fresh context brings a fresh instance.
    AnalysisContext fresh;
    // The trapped instance stays with the old context; a new context builds its own and parses
    // kTrees[0] normally.
    EXPECT_EQ(tree_of(fresh, kTrees[0].source), kTrees[0].tree);
}

// A lexer stuck at the end of the input that still reads white space: a scanner that skips white
// space would advance for ever.
struct StuckLexer {
    // advance does nothing, so the lookahead never changes: it stays a space while eof keeps
    // reporting the end of input.
    static void advance(TSLexer*, bool) {}
    static void mark_end(TSLexer*) {}
    static std::uint32_t get_column(TSLexer*) { return 0; }
    static bool at_range_start(const TSLexer*) { return false; }
    static bool eof(const TSLexer*) { return true; }
    // Lookahead is a space and result_symbol 0; the callbacks fill the remaining fields in
    // declaration order and the last one is left null.
    TSLexer lexer{' ', 0, advance, mark_end, get_column, at_range_start, eof, nullptr};
};

// Calls the scanner directly with a lexer that never moves, and expects the scan to end with no
// token and no fault.
TEST(RescriptGrammar, AScanThatKeepsAdvancingAtTheEndFindsNoTokenAndTheGrammarGoesOn) {
    AnalysisContext context;
    const GrammarEntry* entry = grammar_entry(context.grammars, "rescript");
    ASSERT_NE(entry, nullptr);
    const TSLanguage* language = entry->language.get();
    // The states table is read at offset external_token_count below, which needs at least one
    // external token.
    ASSERT_GT(language->external_token_count, 0u);
    // The scanner made here belongs to no parser, so this test must destroy it itself.
    void* scanner = language->external_scanner.create();
    ASSERT_NE(scanner, nullptr);
    StuckLexer stuck;
    // The table holds external_token_count flags per row; this points at the start of its second
    // row.
    const bool* all_valid = language->external_scanner.states + language->external_token_count;
    // A scan that stopped without a token returns false; the empty fault after it shows that the
    // instance was stopped without trapping.
    EXPECT_FALSE(language->external_scanner.scan(scanner, &stuck.lexer, all_valid));
    EXPECT_EQ(entry->wasm_grammar->fault(), "");
    language->external_scanner.destroy(scanner);
    // The stopped call left nothing behind (its stack included): parsing goes on as before.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tree_of(context, kTrees[0].source), kTrees[0].tree);
}

// TARNID_TEST_DATA is a compile-time path to the test data, so the sample is read from the source
// tree and not from a copy.
std::string sample_path() { return std::string(TARNID_TEST_DATA) + "/samples/sample.res"; }

// Runs the sample through run_job in the same way the job loop does, then checks pieces of the
// head JSON by substring and the size of the body.
TEST(RescriptGrammar, AJobAnswersWithOutlineSymbolsShapesAndSignatures) {
    AnalysisContext context;
    Job job;
    job.id = 4;
    job.absPath = sample_path();
    job.relPath = "Cart.res";
    job.language = "rescript";
    job.wantDocSummaries = true;
    // wantDocSummaries was set above, so the head must also carry docSummaries, which the last
    // check looks for.
    const JobOutcome o = run_job(context, job);
    ASSERT_EQ(o.kind, JobOutcome::Kind::answered) << o.reason;
    // Lets are functions, types and modules types (the symbol query); `open` and `include` bring
    // no imports, as no rescript pattern captures an import.
    const std::string symbols =
        R"([[\"item\",\"type\",5,5,1,\"type item =\",null,\"Cart#item(type)\"],)"
        R"([\"discount\",\"type\",6,6,1,\"type discount = Percent(float) | Fixed(float) | NoDiscount\",null,\"Cart#discount(type)\"],)"
        R"([\"Cart\",\"type\",10,21,1,\"module Cart =\",null,\"Cart#Cart(type)\"],)"
        R"([\"t\",\"type\",11,11,1,\"type t = array<item>\",null,\"Cart#t(type)\"],)"
        R"([\"empty\",\"function\",13,13,1,\"let empty: t = []\",null,\"Cart#empty(function)\"],)"
        R"([\"add\",\"function\",15,15,1,\"let add = (cart: t, item: item) => Array.concat(cart, [item])\",null,\"Cart#add(function)\"],)"
        R"([\"total\",\"function\",17,18,1,\"let total = (cart: t) =>\",null,\"Cart#total(function)\"],)"
        R"([\"count\",\"function\",20,20,1,\"let count = cart => Array.length(cart)\",null,\"Cart#count(function)\"],)"
        R"([\"applyDiscount\",\"function\",23,34,1,\"let applyDiscount = (amount, discount) =>\",null,\"Cart#applyDiscount(function)\"],)"
        R"([\"label\",\"function\",37,37,1,\"let label = (cart, currency) => `Total: $\",null,\"Cart#label(function)\"],)"
        R"([\"view\",\"function\",39,39,1,\"let view = (~cart) => <div className=\\\"cart\\\">\",null,\"Cart#view(function)\"]])";
    // symbolCount is 11, one for each entry in the array; the array is itself a JSON string, so
    // its quotes are escaped once more in the head.
    EXPECT_NE(o.head.find(R"("lineCount":40,"outlined":true,"symbolCount":11,"symbolsJson":")" + symbols + "\""),
              std::string::npos) << o.head;
    // Calls are also an empty JSON array given as a string, and the file is not a barrel.
    EXPECT_NE(o.head.find(R"("imports":[],"callsJson":"[]","isBarrel":false,)"), std::string::npos) << o.head;
    // The module (twice: declaration and binding) and the twelve-line function have shapes.
    EXPECT_NE(o.head.find(R"("shapesJson":"[[\"(anonymous)\",\"module\",10,21,\"75b5ff13729597c\",86],)"
                          R"([\"Cart\",\"module_binding\",10,21,\"1c5db884cfab218\",85],)"
                          R"([\"(anonymous)\",\"function\",23,34,\"6ac20feb2e9c48f8\",51]]")"),
              std::string::npos) << o.head;
    // Only Cart and applyDiscount get token signatures, matching the two multi-line declarations
    // above; their minhash pairs are 0 and 512, then 512 and 512.
    EXPECT_NE(o.head.find(R"("tokenSignatures":[{"name":"Cart","line":10,"endLine":21,"minhash":[0,512]},)"
                          R"({"name":"applyDiscount","line":23,"endLine":34,"minhash":[512,512]}])"),
              std::string::npos) << o.head;
    // 1024 is twice 512, the size the two signature pairs above add up to.
    EXPECT_EQ(o.body.size(), 1024u);
    EXPECT_NE(o.head.find(R"("docSummaries":[{"name":"label","line":37,"doc":"Renders the total; \"\\u20AC\" is the euro sign."}])"),
              std::string::npos) << o.head;
}

// Serves three jobs in one loop where job 2 traps its grammar first; job 3 must then match a run
// with a fresh context in both head and body.
TEST(RescriptGrammar, AJobAfterATrapIsAnsweredByARebuiltContext) {
    const std::string job = testing::job_line(3, sample_path(), "Cart.res", "rescript", true);
    // serve_jobs gets the context as a unique_ptr reference, which lets it put a new context in
    // place after a failure; the frames written to memory are parsed back for the checks.
    auto run_loop = [](const std::string& input, std::unique_ptr<AnalysisContext>& context, const JobRunner& runner) {
        MemoryLineSource in(input);
        MemoryByteSink out;
        serve_jobs(in, out, stderr, context, runner);
        return testing::parse_frames(out.bytes());
    };
    auto fresh_context = std::make_unique<AnalysisContext>();
    // A loop with a fresh context, serving only job 3, gives the head and body that job 3 must
    // match later.
    const auto fresh = run_loop(job, fresh_context, run_job);
    ASSERT_EQ(fresh.size(), 1u);

    // Job 2 finds its grammar trapped: declined, and the next job is answered as a fresh process would.
    auto context = std::make_unique<AnalysisContext>();
    // Only job 2 is trapped, just before it runs, so job 1 runs normally and job 3 has to run
    // after the trap.
    const JobRunner trapping_second = [](AnalysisContext& c, const Job& j) {
        if (j.id == 2) make_trap(*grammar_entry(c.grammars, "rescript"));
        return run_job(c, j);
    };
    const std::string input = testing::job_line(1, sample_path(), "Cart.res", "rescript", true) +
                              testing::job_line(2, sample_path(), "Cart.res", "rescript", true) + job;
    ::testing::internal::CaptureStderr();
    // stderr is captured because the loop writes its report of the trap there.
    const auto frames = run_loop(input, context, trapping_second);
    const std::string report = ::testing::internal::GetCapturedStderr();
    // The trap text must appear at the start of a line in the report.
    EXPECT_NE(report.find("\nthe rescript grammar trapped: Out-of-bounds access"), std::string::npos) << report;
    ASSERT_EQ(frames.size(), 3u);
    // rfind from position 0 is a prefix test: job 1 is answered before the trap.
    EXPECT_EQ(frames[0].head.rfind("{\"id\":1,\"ok\":true", 0), 0u);
    // Job 2 is declined with the loop's general panic message and not with the trap text, which
    // appears only on stderr.
    EXPECT_EQ(frames[1].head, "{\"id\":2,\"ok\":false,\"declined\":true,\"error\":\"the native analysis panicked\"}");
    // Equal frames show that job 3 ran in a new context, since the trapped one would have failed
    // its parse.
    EXPECT_EQ(frames[2].head, fresh[0].head);
    EXPECT_EQ(frames[2].body, fresh[0].body);
}

}  // namespace
}  // namespace tarnid
