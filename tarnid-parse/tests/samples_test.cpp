// A whole job over a real file of every available grammar.
#include <gtest/gtest.h>


#include "driver/run_job.h"

namespace tarnid {
namespace {

struct Sample {
    const char* file;
    const char* language;
};

const Sample kSamples[] = {
    {"sample.c", "c"},           {"sample.go", "go"},         {"sample.tsx", "typescript"},
    {"sample.cpp", "cpp"},       {"sample.php", "php"},       {"sample.lua", "lua"},
    {"sample.zig", "zig"},       {"sample.css", "css"},       {"sample.vue", "vue"},
    {"sample.elm", "elm"},       {"sample.swift", "swift"},   {"sample.scala", "scala"},
    {"sample.ml", "ocaml"},      {"sample.el", "elisp"},      {"sample.jl", "julia"},
    {"sample.py", "python"},     {"sample.kt", "kotlin"},     {"sample.ex", "elixir"},
    {"sample.tla", "tlaplus"},   {"sample.sol", "solidity"},  {"sample.js", "javascript"},
    {"sample.rs", "rust"},       {"Sample.java", "java"},     {"sample.rb", "ruby"},
    {"sample.dart", "dart"},     {"sample.sh", "bash"},       {"sample.m", "objc"},
    {"sample.html", "html"},     {"sample.json", "json"},     {"sample.toml", "toml"},
    {"sample.yaml", "yaml"},     {"sample.cs", "csharp"},     {"sample.res", "rescript"},
};

TEST(Samples, EveryGrammarGivesAnOutlinedAnswerWithItsMinhashBlocks) {
    AnalysisContext context;
    for (const Sample& s : kSamples) {
        Job job;
        job.id = 1;
        job.absPath = std::string(TARNID_TEST_DATA) + "/samples/" + s.file;
        job.relPath = s.file;
        job.language = s.language;
        job.wantDocSummaries = true;
        const JobOutcome o = run_job(context, job);
        ASSERT_EQ(o.kind, JobOutcome::Kind::answered) << s.file << ": " << o.reason;
        EXPECT_NE(o.head.find("\"outlined\":true"), std::string::npos) << s.file;
        std::uint64_t expected_offset = 0;
        const std::string marker = "\"minhash\":[";
        for (std::size_t at = o.head.find(marker); at != std::string::npos; at = o.head.find(marker, at + 1)) {
            const std::size_t start = at + marker.size();
            const std::size_t comma = o.head.find(',', start);
            const std::size_t close = o.head.find(']', comma);
            EXPECT_EQ(o.head.substr(start, comma - start), std::to_string(expected_offset)) << s.file;
            EXPECT_EQ(o.head.substr(comma + 1, close - comma - 1), "512") << s.file;
            expected_offset += 512;
        }
        EXPECT_EQ(o.body.size(), expected_offset) << s.file;
    }
}

}  // namespace
}  // namespace tarnid
