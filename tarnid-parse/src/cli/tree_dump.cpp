/*
 * Reads a file, decodes it lossily as UTF-8, parses it in the named language and streams its
 * syntax tree to standard output piece by piece, ending with a newline.
 */
#include "cli/tree_dump.h"

#include <cstdio>

#include "analysis/parse.h"
#include "analysis/tree_sexp.h"
#include "file_read.h"
#include "utf8.h"

namespace tarnid {

int run_tree_dump(AnalysisContext& context, const std::string& language, const std::string& file) {
    std::optional<std::string> bytes = read_file_bytes(file);
    if (!bytes) {
        std::fputs("tarnid-parse: the file could not be read\n", stderr);
        return 0;
    }
    const std::string text = decode_utf8_lossy(std::move(*bytes));
    const TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(context, language, index);
    // A missing tree is reported with the parser's reason; like a read failure, it still returns
    // 0.
    if (!parsed.tree) {
        std::fprintf(stderr, "tarnid-parse: %.*s\n", static_cast<int>(parsed.reason.size()), parsed.reason.data());
        return 0;
    }
    write_tree_sexp(parsed.tree.get(), [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace tarnid
