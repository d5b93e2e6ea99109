#include "analysis/parse.h"

#include "panic.h"

namespace tarnid {

namespace {

using Clock = std::chrono::steady_clock;  // monotonic; stands still while the machine sleeps

const char* read_utf16_input(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
    const auto* index = static_cast<const TextIndex*>(payload);
    const std::size_t unit = byte_index / 2;
    if (unit >= index->utf16.size()) {
        *bytes_read = 0;
        return "";
    }
    // Hand over the whole rest of the text at once, straight from the index.
    *bytes_read = static_cast<std::uint32_t>((index->utf16.size() - unit) * 2);
    return reinterpret_cast<const char*>(index->utf16.data() + unit);
}

bool parse_deadline_passed(TSParseState* state) {
    const auto* deadline = static_cast<const Clock::time_point*>(state->payload);
    return Clock::now() > *deadline;
}

}  // namespace

ParseOutcome parse_with_language(TSParser* parser, const TSLanguage* language, const TextIndex& index,
                                 std::chrono::nanoseconds budget) {
    LanguageHandle reference(ts_language_copy(language));
    const std::uint32_t abi = ts_language_abi_version(reference.get());
    if (abi < 13 || abi > 15) return {nullptr, "the grammar does not load in this runtime"};
    if (!ts_parser_set_language(parser, reference.get())) return {nullptr, "the grammar does not load in this runtime"};

    const Clock::time_point deadline = Clock::now() + budget;
    TSInput input{};
    input.payload = const_cast<TextIndex*>(&index);
    input.read = read_utf16_input;
    input.encoding = TSInputEncodingUTF16LE;
    input.decode = nullptr;
    TSParseOptions options{};
    options.payload = const_cast<Clock::time_point*>(&deadline);
    options.progress_callback = parse_deadline_passed;
    TreeHandle tree(ts_parser_parse_with_options(parser, nullptr, input, options));
    if (!tree) return {nullptr, "the parse ran over its budget"};
    return {std::move(tree), {}};
}

ParseOutcome parse_text(AnalysisContext& context, std::string_view language, const TextIndex& index,
                        std::chrono::nanoseconds budget) {
    const GrammarEntry* entry = grammar_entry(context.grammars, language);
    if (!entry) return {nullptr, "no native grammar for the language"};
    ParseOutcome outcome = parse_with_language(context.parser.get(), entry->language.get(), index, budget);
    // A grammar that faulted has answered "no token" since; its tree cannot be trusted, nor can
    // the instance: fail the job so the context, and the instance with it, is rebuilt.
    if (entry->wasm_grammar && !entry->wasm_grammar->fault().empty()) panic(entry->wasm_grammar->fault());
    return outcome;
}

}  // namespace tarnid
