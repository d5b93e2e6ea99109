#include "driver/run_job.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "symbols/barrel.h"
#include "result/encoders.h"
#include "symbols/export_names.h"
#include "analysis/parse.h"
#include "result/result.h"
#include "symbols/symbols.h"
#include "clone/token_signatures.h"
#include "result/frames.h"
#include "file_read.h"
#include "free_memory.h"
#include "identifiers/identifiers.h"
#include "js/text.h"
#include "lang/path_language.h"
#include "outline/build_outline.h"
#include "shape/shapes.h"
#include "tables.h"
#include "textutil/doc_summary.h"
#include "utf8.h"

namespace tarnid {

namespace {

// What a syntax tree takes per visible node, roughly, with its hidden nodes and child lists
// (measured: 44 MB for 540,000).
constexpr std::size_t kTreeBytesPerNode = 80;

// Frees the tree, if it is still there, and hands a large one's pages back to the system.
void drop_tree(TreeHandle& tree) {
    if (!tree) return;
    const std::size_t nodes = ts_node_descendant_count(ts_tree_root_node(tree.get()));
    tree.reset();
    return_free_memory(kTreeBytesPerNode * nodes);
}

// The base name after the last slash or backslash, compared lower-cased. Only ASCII letters can
// lower-case into the two guarded names, so ASCII lower-casing decides exactly as the full Unicode
// mapping would.
bool shadows_object_property(std::string_view abs_path) {
    const std::size_t cut = abs_path.find_last_of("/\\");
    std::string base(cut == std::string_view::npos ? abs_path : abs_path.substr(cut + 1));
    std::transform(base.begin(), base.end(), base.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return base == "__proto__" || base == "constructor";
}

bool has_line_separators(std::string_view text) {
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    for (std::size_t at = text.find('\xE2'); at != std::string_view::npos; at = text.find('\xE2', at + 1)) {
        if (at + 2 < text.size() && text[at + 1] == '\x80' && (text[at + 2] == '\xA8' || text[at + 2] == '\xA9'))
            return true;
    }
    return false;
}

// Only these kinds of exported entries get a doc summary.
bool has_doc_kind(std::string_view kind) {
    return kind == "type" || kind == "class" || kind == "method" || kind == "function" || kind == "interface";
}

struct Lines {
    std::vector<std::string_view> raw;  // split at line feeds
    std::vector<std::string_view> lines;  // one trailing carriage return removed
};

Lines split_lines(std::string_view text) {
    Lines out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out.raw.push_back(piece);
        out.lines.push_back(!piece.empty() && piece.back() == '\r' ? piece.substr(0, piece.size() - 1) : piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

JobOutcome run_job(AnalysisContext& context, const Job& job) {
    if (shadows_object_property(job.absPath)) return JobOutcome::declined("the file name shadows an object property");
    StageTimes* const times = context.stage_times;
    std::string text;
    {
        StageScope timing(times, Stage::read);
        std::optional<std::string> bytes = read_ordinary_file(job.absPath);
        if (!bytes) return JobOutcome::declined("the file could not be read");
        text = decode_utf8_lossy(std::move(*bytes));
    }
    if (has_line_separators(text)) return JobOutcome::declined("the file has Unicode line separators");

    const Tables& t = tables();
    const bool non_code = t.nonCodeLanguages.count(job.language) > 0;
    const bool too_large = text.empty() || utf16_len(text) >= kFirstRefusedLength;
    const std::string language = path_language(job.absPath, text);
    const std::string_view key = grammar_key_of(language);
    const bool gate_open =
        !too_large && std::find(t.grammarKeys.begin(), t.grammarKeys.end(), key) != t.grammarKeys.end();
    // Settled before the lines are split: a text past the size limit may be far larger than any
    // that is parsed, and its decline needs neither its lines nor its identifiers.
    if (!gate_open && !text.empty() && !non_code) return JobOutcome::declined("the regex outline is not native");

    AnalysisResult result;
    result.relPath = job.relPath;
    result.language = job.language;
    std::string body;
    if (!non_code) {
        StageScope timing(times, Stage::identifiers);
        result.identifiersJson = list_identifiers(text, job.language);
    }
    if (!gate_open) {
        result.lineCount = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        return write_answer(job.id, result, std::move(body));
    }
    const Lines lines = split_lines(text);
    result.lineCount = lines.raw.size();

    StageScope parse_timing(times, Stage::parse);
    TextIndex index = build_text_index(text);
    ParseOutcome parsed = parse_text(context, language, index);
    if (!parsed.tree) return JobOutcome::declined(parsed.reason);
    const GrammarEntry& entry = *grammar_entry(context.grammars, language);
    parse_timing.stop();

    StageScope outline_timing(times, Stage::outline);
    OutlineParts outline_parts = read_outline_parts(entry, index, parsed.tree.get(), language, job.absPath);
    result.outlined = true;
    outline_timing.stop();

    // The stages that read the tree run before the symbol records, so that the tree and the
    // parser's copy of the text are gone before a file of many names makes its records: they are
    // the largest structures of a job. A decline of theirs waits until the symbol records and the
    // doc summaries, whose declines come first, have been made.
    {
        StageScope timing(times, Stage::shapes);
        result.shapesJson = encode_shapes_json(shape_views(collect_shapes(index, parsed.tree.get())));
    }
    // The tree is as large as the signatures' blocks can be; most languages need it no more.
    if (!signatures_read_tree(job.language)) drop_tree(parsed.tree);
    // The export list and the de-duplicated entries read only the text: where the tree is gone,
    // they no longer stack on it.
    Outline outline;
    {
        StageScope timing(times, Stage::outline);
        outline = finish_outline(std::move(outline_parts), text, language, job.absPath);
        result.symbolCount = outline.entries.size();
        result.callsJson = encode_calls_json(call_views(outline));
    }
    std::optional<std::string_view> signatures_declined;
    {
        StageScope timing(times, Stage::signatures);
        signatures_declined = add_token_signatures(context, job.language, text, lines.raw, outline.entries, entry,
                                                   parsed.tree.get(), index, result, body);
    }
    drop_tree(parsed.tree);
    index = TextIndex{};

    {
        // The export names borrow from the export list; both go once the doc summaries are made.
        const ExportNameSet export_names = export_name_set(outline.exports);
        {
            StageScope timing(times, Stage::symbols);
            const SymbolDescription symbols = describe_symbols(outline, export_names, lines.lines);
            if (symbols.reason) return JobOutcome::declined(*symbols.reason);
            result.symbolsJson = encode_symbols_json(symbols.records, relpath_stem(job.relPath));
            result.isBarrel = is_barrel(outline, export_names, job.relPath);
        }

        if (job.wantDocSummaries && !outline.entries.empty() && !export_names.empty()) {
            StageScope timing(times, Stage::doc_summaries);
            DocFinder docs(lines.lines);
            for (const OutlineEntry& e : outline.entries) {
                if (!export_names.contains(e.name) || !has_doc_kind(e.kind)) continue;
                DocLookup doc = docs.find(e.line - 1);
                if (doc.declined()) return JobOutcome::declined(doc.decline);
                if (doc.summary) result.docSummaries.push_back({e.name, e.line, std::move(*doc.summary)});
            }
        }
    }
    outline.exports = std::vector<ExportEntry>();
    // Nothing reads the imports after the barrel flag: they move into the answer.
    result.imports = normalise_imports(std::move(outline.imports));

    if (signatures_declined) return JobOutcome::declined(*signatures_declined);
    return write_answer(job.id, result, std::move(body));
}

}  // namespace tarnid
