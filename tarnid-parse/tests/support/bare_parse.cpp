#include "support/bare_parse.h"

#include <chrono>

#include "analysis/context.h"
#include "analysis/grammar_registry.h"
#include "analysis/parse.h"
#include "file_read.h"
#include "lang/path_language.h"
#include "textutil/text_index.h"
#include "utf8.h"

namespace tarnid::testing {

BareParse bare_parse(const std::string& path, std::chrono::nanoseconds budget) {
    BareParse result;
    AnalysisContext context;
    {
        // The language and its grammar are settled before the clock starts: loading a grammar
        // compiles its queries, which the digest does once per run, not per file.
        const auto bytes = read_file_bytes(path, &result.error);
        if (!bytes) return result;
        result.language = path_language(path, decode_utf8_lossy(*bytes));
        if (!grammar_entry(context.grammars, result.language)) {
            result.error = "no grammar for " + result.language;
            return result;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    {
        auto bytes = read_file_bytes(path, &result.error);
        if (!bytes) return result;
        const std::string text = decode_utf8_lossy(std::move(*bytes));
        const TextIndex index = build_text_index(text);
        const ParseOutcome parsed = parse_text(context, result.language, index, budget);
        if (!parsed.tree) result.error = std::string(parsed.reason);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace tarnid::testing
