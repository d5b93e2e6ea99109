#pragma once
// The shipped sample files, one real file per grammar, each with the language it is analysed as.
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

}  // namespace tarnid::testing
