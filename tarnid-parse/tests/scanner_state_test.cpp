// Files nested deeper than a grammar's saved scanner state can hold (the runtime keeps 1,024
// bytes of it): each job is answered or declined, and the next job of the same process is
// answered exactly as a fresh process answers it. A scanner that writes past the runtime's buffer
// corrupts the parser beside it: the process crashes, or a sanitizer stops it, and the next job
// is lost.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/frames.h"
#include "support/run_process.h"
#include "support/samples.h"
#include "support/temp_dir.h"

namespace tarnid {
namespace {

using testing::job_line;
using testing::parse_frames;
using testing::run_tarnid;

std::string repeat(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// `depth` lines of `line`, the n-th indented by n spaces, then `last` one space deeper.
std::string staircase(const std::string& line, int depth, const std::string& last) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += std::string(static_cast<std::size_t>(i), ' ') + line + "\n";
    return text + std::string(static_cast<std::size_t>(depth), ' ') + last + "\n";
}

// `count` distinct words of `length` characters.
std::vector<std::string> words(int count, int length) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        result.push_back(std::string(static_cast<std::size_t>(length) - number.size(), 'E') + number);
    }
    return result;
}

// Heredocs opened on one line, each `opener` and a word, then the line's `close` and their bodies.
std::string heredocs(const std::vector<std::string>& list, const std::string& opener, const std::string& separator,
                     const std::string& close = "") {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) text += (i ? separator : "") + opener + list[i];
    text += close + "\n";
    for (const std::string& word : list) text += "body\n" + word + "\n";
    return text;
}

struct DeepFile {
    const char* what;
    const char* file;
    const char* language;
    std::string text;
};

std::vector<DeepFile> deep_files() {
    // Three heredoc words of 251 characters and one of 254: the state would end at byte 1,025.
    const std::string w(250, 'W');
    const std::vector<std::string> ruby_words = {w + "A", w + "B", w + "C", std::string(254, 'X')};
    return {
        {"YAML mappings", "deep.yaml", "yaml", staircase("k:", 300, "v")},
        {"YAML sequences", "deep.yml", "yaml", staircase("-", 300, "v")},
        {"YAML sequences on one line", "compact.yaml", "yaml", repeat("- ", 600) + "v\n"},
        {"Python blocks and an f-string", "deep.py", "python", staircase("if x:", 600, "y = f\"{a}\"")},
        {"Ruby heredocs", "heredocs.rb", "ruby", "foo(" + heredocs(ruby_words, "<<", ", ", ")")},
        {"Ruby interpolations and a heredoc", "interpolations.rb", "ruby",
         "x = " + repeat("\"#{", 203) + "foo(<<ABCD)" + repeat("}\"", 203) + "\nbody\nABCD\n"},
        {"Kotlin string templates", "deep.kt", "kotlin", "val x = " + repeat("\"${", 1100) + "1" + repeat("}\"", 1100) + "\n"},
        {"TLA+ junction lists", "lists.tla", "tlaplus", "---- MODULE M ----\nOp ==\n  " + repeat("/\\ ", 400) + "TRUE\n====\n"},
        {"TLA+ proofs", "proofs.tla", "tlaplus", [] {
             std::string text = "---- MODULE M ----\nTHEOREM T == TRUE\n";
             for (int level = 1; level <= 400; ++level) {
                 text += std::string(static_cast<std::size_t>(level), ' ') + "<" + std::to_string(level) + ">1. TRUE\n";
             }
             return text + "====\n";
         }()},
        {"TLA+ PlusCal contexts", "pluscal.tla", "tlaplus",
         "---- MODULE M ----\n" + repeat("(* --algorithm a { l: skip; } *)\n", 200) + "Op == TRUE\n====\n"},
        {"HTML elements", "deep.html", "html", repeat("<div>", 2000) + repeat("</div>", 2000) + "\n"},
        {"HTML custom elements", "custom.html", "html", repeat("<x-" + std::string(200, 'n') + ">", 20) + "\n"},
        {"Vue template elements", "deep.vue", "vue", "<template>" + repeat("<div>", 2000) + "</template>\n"},
        {"Bash heredocs", "deep.sh", "bash", heredocs(words(300, 8), "cat <<", " && ")},
        {"PHP heredocs", "deep.php", "php", "<?php\nf(" + heredocs(words(300, 8), "<<<", ", ") + ");\n"},
        {"C# interpolated strings", "deep.cs", "csharp", "var s = " + repeat("$\"{", 300) + "1" + repeat("}\"", 300) + ";\n"},
        {"Scala indentation", "deep.scala", "scala", "object A:\n" + staircase(" def f =", 600, " 1")},
        {"Elm let blocks", "deep.elm", "elm",
         "module M exposing (..)\n\nf =\n    " + repeat("let a = ", 1100) + "1" + repeat(" in a", 1100) + "\n"},
        {"OCaml quoted string", "deep.ml", "ocaml",
         "let x = {" + std::string(1500, 'a') + "|text|" + std::string(1500, 'a') + "}\n"},
        {"C++ raw string", "deep.cpp", "cpp", "auto s = R\"" + std::string(40, 'd') + "(x)" + std::string(40, 'd') + "\";\n"},
        {"Lua long string", "deep.lua", "lua", "x = [" + std::string(300, '=') + "[x]" + std::string(300, '=') + "]\n"},
        {"Rust raw string", "deep.rs", "rust", "const S: &str = r" + std::string(300, '#') + "\"x\"" + std::string(300, '#') + ";\n"},
        {"Swift raw string", "deep.swift", "swift", "let s = " + std::string(300, '#') + "\"x\"" + std::string(300, '#') + "\n"},
    };
}

std::string sample_of(const std::string& language) {
    for (const testing::SampleFile& s : testing::kSampleFiles) {
        if (s.language == language) return testing::sample_path(s);
    }
    return {};
}

TEST(ScannerState, DeepFilesAreAnsweredOrDeclinedAndTheNextJobIsAnswered) {
    testing::TempDir dir;
    std::map<std::string, testing::Frame> fresh;  // a fresh process's answer to the sample job, per language
    for (const DeepFile& deep : deep_files()) {
        SCOPED_TRACE(deep.what);
        const std::string sample = sample_of(deep.language);
        ASSERT_FALSE(sample.empty());
        const std::string next = job_line(2, sample, "sample", deep.language, true);
        if (!fresh.count(deep.language)) {
            const auto frames = parse_frames(run_tarnid({}, next).out);
            ASSERT_EQ(frames.size(), 1u);
            ASSERT_NE(frames[0].head.find("\"ok\":true"), std::string::npos) << frames[0].head;
            fresh[deep.language] = frames[0];
        }

        const std::string path = dir.write(deep.file, deep.text);
        const auto r = run_tarnid({}, job_line(1, path, deep.file, deep.language, true) + next);
        EXPECT_EQ(r.status, 0) << r.err;
        bool complete = false;
        const auto frames = parse_frames(r.out, &complete);
        EXPECT_TRUE(complete);
        if (frames.size() != 2) {
            ADD_FAILURE() << frames.size() << " frames, status " << r.status << "\n" << r.err.substr(0, 2000);
            continue;
        }
        const std::string& head = frames[0].head;
        const bool answered = head.rfind("{\"id\":1,\"ok\":true,", 0) == 0;
        const bool declined = head == "{\"id\":1,\"ok\":false,\"declined\":true,\"error\":\"the parse ran over its budget\"}";
        EXPECT_TRUE(answered || declined) << head;
        EXPECT_EQ(frames[1].head, fresh[deep.language].head);
        EXPECT_EQ(frames[1].body, fresh[deep.language].body);
    }
}

}  // namespace
}  // namespace tarnid
