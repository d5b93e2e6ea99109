// The tree writer gives ts_node_string's bytes: on real files of every grammar, on broken ones full
// of error, missing and unexpected-character nodes, on small trees that each show one rule of the
// runtime's writer, and on a tree too deep for the runtime's own recursion.
#include "analysis/tree_sexp.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "support/no_budget.h"
#include "support/samples.h"

namespace tarnid {
namespace {

using namespace std::string_literals;

std::string runtime_sexp(const TSTree* tree) {
    char* text = ts_node_string(ts_tree_root_node(tree));
    std::string out(text);
    std::free(text);
    return out;
}

// A line of characters no grammar expects after every third line: unexpected-character nodes of
// every kind the runtime prints (quoted, escaped, by number).
std::string strayed(const std::string& text) {
    std::string out;
    std::size_t line = 0;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        out.append(text, start, end - start);
        if (line % 3 == 2) out += "\\\t`$@\x01\xC3\xA9\\\r\n"s;
        start = end;
    }
    return out;
}

struct Parsed {
    std::string language;
    TreeHandle tree;
};

Parsed parse(AnalysisContext& context, const std::string& language, const std::string& text) {
    const TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(context, language, index, testing::kUnreachableBudget);
    EXPECT_TRUE(parsed.tree) << language << ": " << parsed.reason;
    return {language, std::move(parsed.tree)};
}

TEST(TreeSexp, EveryGrammarsSamplesBrokenOrNotGiveTheRuntimesText) {
    AnalysisContext context;
    std::vector<testing::SampleFile> samples(std::begin(testing::kSampleFiles), std::end(testing::kSampleFiles));
    samples.push_back({"sample.tsx", "tsx"});
    std::size_t errors = 0, missing = 0, unexpected = 0;
    for (const testing::SampleFile& sample : samples) {
        const std::string text = testing::read_sample(sample);
        for (const std::string& variant : {text, testing::broken(text), strayed(text)}) {
            const Parsed parsed = parse(context, sample.language, variant);
            if (!parsed.tree) continue;
            const std::string expected = runtime_sexp(parsed.tree.get());
            ASSERT_EQ(tree_sexp(parsed.tree.get()), expected) << sample.file << ":\n" << variant;
            errors += expected.find("(ERROR") != std::string::npos;
            missing += expected.find("(MISSING") != std::string::npos;
            unexpected += expected.find("(UNEXPECTED") != std::string::npos;
        }
    }
    // The broken variants reach the writer's error paths in many grammars.
    EXPECT_GT(errors, 40u);
    EXPECT_GT(missing, 5u);
    EXPECT_GT(unexpected, 20u);
}

TEST(TreeSexp, EachRuleOfTheRuntimesWriter) {
    struct Case {
        const char* language;
        std::string text;
        std::string shows;  // the piece of the text that the case is about
    };
    const std::vector<Case> cases = {
        {"c", "int main() { int x = 1 return x }\n", "(MISSING \";\")"},
        // A hidden token inserted as missing: printed, though no public node reaches it.
        {"toml", "a = 1 b = 2\n", "(MISSING _line_ending_or_eof)"},
        {"rust", "fn f() { x.; }", "field: (MISSING field_identifier)"},  // a field, an alias, missing
        // Missing, and named only by its alias: printed unquoted.
        {"ocaml", "module M = struct end\nmodule\n", "name: (MISSING module_name)"},
        {"javascript", "class A { foo() { return 1 } } // c\n", "name: (property_identifier)"},
        {"javascript", "f(1, /*c*/ 2)\n", "(arguments (number) (comment) (number))"},  // an extra
        {"python", "a $ b @ c\n", "(UNEXPECTED '$')"},
        {"python", "a = 1 \t\\ b\n", "(UNEXPECTED ' ')"},
        {"zig", "const a = \xC3\xA9;\n", "(UNEXPECTED 233)"},
        {"javascript", "a = \x01;\n", "(UNEXPECTED 1)"},
        // The character printed is where the lexer gave up, not the first one of the node.
        {"typescript", "let x = \\\n;\n", "(UNEXPECTED '\\n')"},
        {"typescript", "let x = \\\t;\n", "(UNEXPECTED '\\t')"},
        {"typescript", "let x = \\\r;\n", "(UNEXPECTED '\\r')"},
        {"c", "int a = 1\0;\n"s, "(UNEXPECTED '\\0')"},
        {"go", "x := \\\t", "(UNEXPECTED '\\')"},
        {"json", "}}}", "(document (ERROR))"},
        {"yaml", "\t- a\n", "(ERROR)"},  // an error at the root
        {"c", "", "(translation_unit)"},
    };
    AnalysisContext context;
    for (const Case& c : cases) {
        const Parsed parsed = parse(context, c.language, c.text);
        if (!parsed.tree) continue;
        const std::string expected = runtime_sexp(parsed.tree.get());
        EXPECT_NE(expected.find(c.shows), std::string::npos) << c.language << " " << c.text << ": " << expected;
        EXPECT_EQ(tree_sexp(parsed.tree.get()), expected) << c.language << " " << c.text;
    }
}

// ts_node_string of the tree's root, on a thread whose stack holds the runtime's recursion.
std::string runtime_sexp_on_large_stack(const TSTree* tree) {
    struct Job {
        const TSTree* tree;
        std::string text;
    } job{tree, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{512} << 20);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        auto* j = static_cast<Job*>(argument);
        j->text = runtime_sexp(j->tree);
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.text;
}

// Deeper than the runtime's writer goes on an 8 MiB stack; written here on the test's own stack.
TEST(TreeSexp, DeepTreeInBoundedPieces) {
    const int depth = 20000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "f(";
    text += std::string(depth, ')') + ";\n";
    AnalysisContext context;
    const Parsed parsed = parse(context, "javascript", text);
    ASSERT_TRUE(parsed.tree);

    std::string written;
    std::size_t pieces = 0, largest = 0;
    write_tree_sexp(parsed.tree.get(), [&](std::string_view piece) {
        written += piece;
        ++pieces;
        largest = std::max(largest, piece.size());
    });
    EXPECT_GT(pieces, 10u);
    EXPECT_LE(largest, std::size_t{128} << 10);
    EXPECT_EQ(written, runtime_sexp_on_large_stack(parsed.tree.get()));
}

}  // namespace
}  // namespace tarnid
