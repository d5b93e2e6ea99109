// Every built-in pattern (and the comment-and-token pattern of the slash-comment languages)
// iterated over all its matches in pathological texts of 1 MiB and 2 MiB: the time per byte
// should not grow with the size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "js/patterns.h"
#include "js/regex.h"

namespace {

using tarnid::JsRegex;

// Copies of `unit` follow `head` until the size is reached, then the text is cut to exactly
// `size`. With head "\"" and a 19-byte unit, a 1 MiB input ends mid-unit.
std::string repeat_to(std::string_view head, std::string_view unit, std::size_t size) {
    std::string s(head);
    while (s.size() < size) s.append(unit);
    s.resize(size);
    return s;
}

struct Input {
    std::string kind;
    std::size_t size;
    std::string text;
};

// Five kinds of input at each of 1 and 2 MiB make ten inputs; `mib << 20` gives 1048576 and
// 2097152 bytes.
std::vector<Input> make_inputs() {
    std::vector<Input> out;
    for (std::size_t mib : {1, 2}) {
        const std::size_t n = mib << 20;
        out.push_back({"unterminated_string", n, repeat_to("\"", "abc def; x = y + 1 ", n)});
        out.push_back({"unterminated_comment", n, repeat_to("/*", "* x / y ", n)});
        out.push_back({"one_line", n, repeat_to("", "const fooBar = baz.qux(1, 'a', \"b\") + 42; ", n)});
        out.push_back({"identifier_run", n, repeat_to("", "abcXYZ_09", n)});
        out.push_back({"space_run", n, std::string(n, ' ')});
    }
    return out;
}

// The pattern is compiled on the first call only, and its address stays valid for the whole run.
const JsRegex& token_pattern() {
    static const JsRegex re = tarnid::compile_js_regex(
        R"re((?<comment>\/\/[^\r\n\u2028\u2029]*|\/\*[\s\S]*?(?:\*\/|$))|[a-zA-Z_$]\w*|0[xXbBoO][\da-fA-F_]+|\d[\d_.]*(?:[eE][+-]?\d+)?[fFdDlLuU]?|"""(?:[^\\]|\\[\s\S])*?"""|'''(?:[^\\]|\\[\s\S])*?'''|"(?:[^"\\]|\\[\s\S])*"|'(?:[^'\\]|\\[\s\S])*'|\x60(?:[^\x60\\]|\\[\s\S])*\x60|[^\s\w])re");
    return re;
}

void find_all(benchmark::State& state, const JsRegex* re, const std::string* text) {
    std::size_t matches = 0;
    for (auto _ : state) {
        // The count is reset on each iteration, so the "matches" counter reports a single pass
        // over the text.
        matches = 0;
        for (tarnid::RegexSpan m : re->find_iter(*text)) {
            benchmark::DoNotOptimize(m);
            ++matches;
        }
    }
    // Bytes are reported as iterations times text size, so the per-byte rate of the 1 MiB and 2
    // MiB inputs can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
    state.counters["matches"] = static_cast<double>(matches);
}

}  // namespace

int main(int argc, char** argv) {
    // The registered benchmarks hold pointers to these texts, so the vector is static and const:
    // it neither reallocates nor dies before the runs.
    static const std::vector<Input> inputs = make_inputs();
    auto patterns = tarnid::builtin_patterns();
    patterns.push_back({"TOKEN_PATTERN_SLASH", &token_pattern()});
    for (const Input& in : inputs) {
        for (const auto& p : patterns) {
            // A name has the form "find_all/space_run/2MiB/TOKEN_PATTERN_SLASH".
            const std::string name = "find_all/" + in.kind + "/" + std::to_string(in.size >> 20) + "MiB/" +
                                     std::string(p.name);
            // Registration comes before Initialize, so a benchmark filter given on the command
            // line chooses among these names.
            benchmark::RegisterBenchmark(name.c_str(), find_all, p.regex, &in.text)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.05);
        }
    }
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library does not recognise ends the program with status 1 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
