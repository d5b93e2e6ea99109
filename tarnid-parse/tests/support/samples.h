#pragma once
// The shipped sample files, one real file per grammar, each with the language it is analysed as.
#include <fstream>
#include <sstream>
#include <string>

namespace tarnid::testing {

struct SampleFile {
    const char* file;
    const char* language;
};

inline constexpr SampleFile kSampleFiles[] = {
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

// The full path of a sample file.
inline std::string sample_path(const SampleFile& sample) {
    return std::string(TARNID_TEST_DATA) + "/samples/" + sample.file;
}

// A sample file's bytes.
inline std::string read_sample(const SampleFile& sample) {
    std::ifstream in(sample_path(sample), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every other line dropped from the second one on: unbalanced brackets, cut statements.
inline std::string broken(const std::string& text) {
    std::string out;
    std::size_t line = 0;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (line % 2 == 0 || line < 2) out.append(text, start, end - start);
        start = end;
    }
    return out;
}

}  // namespace tarnid::testing
