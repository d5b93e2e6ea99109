// End-to-end checks of the command-line modes, through the built binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/run_process.h"

namespace tarnid {
namespace {

using testing::run_tarnid;

// Sample sources live under the data directory that the build passes in as TARNID_TEST_DATA.
const std::string kSamples = std::string(TARNID_TEST_DATA) + "/samples/";

// Pulls the quoted names out of the capabilities line's languages array without a JSON parser, so
// it expects plain names with no escaped quotes. For ..."languages":["c","go"]} it returns {c,
// go}. A line without the marker gives an empty list.
std::vector<std::string> languages_of(const std::string& line) {
    const std::string marker = "\"languages\":[";
    std::vector<std::string> names;
    std::size_t at = line.find(marker);
    if (at == std::string::npos) return names;
    at += marker.size();
    while (line[at] == '"') {
        const std::size_t end = line.find('"', at + 1);
        names.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
        // Skips the comma so that the loop meets the next opening quote; the closing bracket ends
        // the loop.
        if (line[at] == ',') ++at;
    }
    return names;
}

TEST(Cli, CapabilitiesLine) {
    const auto r = run_tarnid({"--capabilities"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.rfind("{\"protocol\":1,\"runtime\":\"0.25.10\",\"languages\":[", 0), 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "]}\n");
    const auto names = languages_of(r.out);
    // The list is checked as a set: 54 names, sorted, with no repeats. It holds pseudo-languages
    // such as unknown and lockfile. tsx is not listed, although --tree accepts tsx in the sample
    // test below.
    EXPECT_EQ(names.size(), 54u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const char* present : {"typescript", "c", "json", "css", "rescript", "unknown", "lockfile", "markdown"})
        EXPECT_NE(std::find(names.begin(), names.end(), present), names.end()) << present;
    for (const char* absent : {"tsx", "ql", "qml"})
        EXPECT_EQ(std::find(names.begin(), names.end(), absent), names.end()) << absent;
}

TEST(Cli, ModeSelectionAndUsageLines) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
        bool capabilities;
    };
    const std::string tree_usage = "tarnid-parse: --tree <language> <file>\n";
    const std::string digest_usage = "tarnid-parse: --digest <root> <manifest of language<TAB>path lines>\n";
    // Bad operands print one usage line on stderr, yet the run still exits 0 with nothing on
    // stdout. --capabilities anywhere in the arguments wins over both other modes.
    const std::vector<Case> cases = {
        {{"--tree"}, tree_usage, false},
        {{"--tree", "c"}, tree_usage, false},
        {{"--digest", "/tmp"}, digest_usage, false},
        // "--tree" is looked for before "--digest": its first occurrence lacks an operand here.
        {{"--digest", "/r", "/m", "--tree", "x"}, tree_usage, false},
        {{"--tree", "c", kSamples + "sample.c", "--capabilities"}, "", true},
        {{"--digest", "--capabilities"}, "", true},
    };
    for (const auto& c : cases) {
        const auto r = run_tarnid(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args.size();
        EXPECT_EQ(r.out.rfind("{\"protocol\":1", 0) == 0, c.capabilities) << c.args.size();
        if (!c.capabilities) {
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST(Cli, TreeDumpOfEverySample) {
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"c", "sample.c"}, {"go", "sample.go"}, {"typescript", "sample.tsx"}, {"tsx", "sample.tsx"},
        {"cpp", "sample.cpp"}, {"php", "sample.php"}, {"lua", "sample.lua"}, {"zig", "sample.zig"},
        {"css", "sample.css"}, {"vue", "sample.vue"}, {"elm", "sample.elm"}, {"swift", "sample.swift"},
        {"scala", "sample.scala"}, {"ocaml", "sample.ml"}, {"elisp", "sample.el"}, {"julia", "sample.jl"},
        {"python", "sample.py"}, {"kotlin", "sample.kt"}, {"elixir", "sample.ex"}, {"tlaplus", "sample.tla"},
        {"solidity", "sample.sol"}, {"javascript", "sample.js"}, {"rust", "sample.rs"}, {"java", "Sample.java"},
        {"ruby", "sample.rb"}, {"dart", "sample.dart"}, {"bash", "sample.sh"}, {"objc", "sample.m"},
        {"html", "sample.html"}, {"json", "sample.json"}, {"toml", "sample.toml"}, {"yaml", "sample.yaml"},
        {"csharp", "sample.cs"},
    };
    for (const auto& [language, file] : samples) {
        const auto r = run_tarnid({"--tree", language, kSamples + file});
        EXPECT_EQ(r.status, 0) << language;
        EXPECT_EQ(r.err, "") << language;
        ASSERT_GT(r.out.size(), 2u) << language;
        EXPECT_EQ(r.out.front(), '(') << language;
        // The dump is one S-expression on a single line, ended by the line feed.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << language;
        // The samples are well-formed: no error nodes.
        EXPECT_EQ(r.out.find("(ERROR"), std::string::npos) << language << ": " << r.out;
        EXPECT_EQ(r.out.find("(MISSING"), std::string::npos) << language << ": " << r.out;
    }
}

TEST(Cli, TreeDumpFailures) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // An unknown language name, a missing file and a directory all end the same way: status 0,
    // empty stdout and one reason line. golang and ql have no grammar, unlike go and c.
    const std::vector<Case> cases = {
        {{"--tree", "golang", kSamples + "sample.go"}, "tarnid-parse: no native grammar for the language\n"},
        {{"--tree", "ql", kSamples + "sample.c"}, "tarnid-parse: no native grammar for the language\n"},
        {{"--tree", "c", kSamples + "does-not-exist.c"}, "tarnid-parse: the file could not be read\n"},
        {{"--tree", "c", kSamples}, "tarnid-parse: the file could not be read\n"},  // a directory
    };
    for (const auto& c : cases) {
        const auto r = run_tarnid(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err) << c.args[1];
    }
}

TEST(Cli, TreeDumpReplacesInvalidUtf8) {
    const auto path = std::filesystem::temp_directory_path() / "tarnid_cli_invalid.json";
    // The 0xFF byte sits inside a JSON string. The check is that this byte yields no error node
    // anywhere in the dump.
    std::ofstream(path, std::ios::binary) << "[\"a\xFF" "b\"]";
    const auto r = run_tarnid({"--tree", "json", path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// Arrays nested 100,000 deep, far deeper than the runtime's own writer can go on a thread's stack,
// are printed whole. (JSON parses fast enough to stay within the parse budget under sanitizers.)
TEST(Cli, TreeDumpOfDeeplyNestedFile) {
    const int depth = 100000;
    const auto path = std::filesystem::temp_directory_path() / "tarnid_cli_deep.json";
    std::ofstream(path, std::ios::binary) << std::string(depth, '[') << std::string(depth, ']') << "\n";
    const auto r = run_tarnid({"--tree", "json", path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string expected = "(document";
    for (int i = 0; i < depth; ++i) expected += " (array";
    // The expected text has one closing parenthesis per array plus one for the document. At depth
    // 2 it would be "(document (array (array)))".
    expected += std::string(depth + 1, ')') + "\n";
    // EXPECT_TRUE with == is used instead of EXPECT_EQ, so a failure does not print two very large
    // strings. Only the sizes and the first and last 80 bytes are shown.
    EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, expected " << expected.size() << "; begins "
                                   << r.out.substr(0, 80) << ", ends " << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 80));
}

// A parse that needs more than the five-second budget is refused with its reason text. The input
// is a large deeply ambiguous file; it is built once and removed afterwards.
TEST(Cli, TreeDumpOverBudget) {
    const auto path = std::filesystem::temp_directory_path() / "tarnid_cli_budget.cpp";
    {
        std::ofstream out(path, std::ios::binary);
        std::string chunk;
        // Each line repeats, 1000 times, a statement that C++ can read either as comparisons or as
        // template uses. With 2000 such lines the test expects the parse to run past its budget.
        for (int i = 0; i < 1000; ++i) chunk += "a < b > c ( d < e , f > g ) ; ";
        chunk += '\n';
        for (int i = 0; i < 2000; ++i) out << chunk;
    }
    const auto r = run_tarnid({"--tree", "cpp", path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Running over the budget is no error exit: the status is 0, no tree is printed, and one
    // reason line goes to stderr.
    EXPECT_EQ(r.err, "tarnid-parse: the parse ran over its budget\n");
}

}  // namespace
}  // namespace tarnid
