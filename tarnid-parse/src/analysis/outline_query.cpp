/*
 * Joins up to four query texts into one text, with a line feed after each of the first three, and
 * compiles it as a single tree-sitter query into an OutlineQuery. The byte offset where each text
 * starts is recorded while joining. After compiling, patterns_before turns each offset into the
 * index of that text's first pattern, which part_of compares against. A binding text is dropped
 * when there is no call text.
 */
#include "analysis/outline_query.h"

#include <string>

namespace tarnid {

namespace {

// The number of patterns that start before byte `offset` of the query text.
std::uint32_t patterns_before(const TSQuery* query, std::uint32_t offset) {
    // Counts patterns from index 0 upward until one starts at or past `offset`. Example: a symbol
    // text "(a) (b)" gives "(a) (b)\n", so the call offset is 8; both patterns start before byte 8
    // (at 0 and 4), so the result is 2.
    const std::uint32_t count = ts_query_pattern_count(query);
    std::uint32_t index = 0;
    while (index < count && ts_query_start_byte_for_pattern(query, index) < offset) ++index;
    return index;
}

}  // namespace

bool compile_outline_query(const TSLanguage* language, std::optional<std::string_view> symbols,
                           std::optional<std::string_view> calls, std::optional<std::string_view> bindings,
                           std::optional<std::string_view> dynamic_imports, OutlineQuery& out) {
    // Resetting first means a failed compile, or a call with no texts, leaves a null query and
    // every has_ flag false.
    out = OutlineQuery{};
    if (!calls) bindings.reset();
    // Bindings are already gone when calls are absent, so this test covers every text that can
    // still take part.
    if (!symbols && !calls && !dynamic_imports) return true;
    // A line feed between the texts, so that a comment closing one text ends there.
    std::string text(symbols.value_or(std::string_view{}));
    text += '\n';
    // An absent text adds no patterns, so its start index equals the next text's start, and
    // part_of never reports that part.
    const auto call_offset = static_cast<std::uint32_t>(text.size());
    text += calls.value_or(std::string_view{});
    text += '\n';
    const auto binding_offset = static_cast<std::uint32_t>(text.size());
    text += bindings.value_or(std::string_view{});
    text += '\n';
    const auto dynamic_import_offset = static_cast<std::uint32_t>(text.size());
    text += dynamic_imports.value_or(std::string_view{});

    std::uint32_t error_offset = 0;
    TSQueryError error = TSQueryErrorNone;
    out.query.reset(ts_query_new(language, text.data(), static_cast<std::uint32_t>(text.size()), &error_offset, &error));
    // The error offset and kind are not passed on; the caller only learns that the joined text
    // failed.
    if (!out.query) return false;
    out.has_symbols = symbols.has_value();
    out.has_calls = calls.has_value();
    out.has_bindings = bindings.has_value();
    out.has_dynamic_imports = dynamic_imports.has_value();
    out.call_start = patterns_before(out.query.get(), call_offset);
    out.binding_start = patterns_before(out.query.get(), binding_offset);
    out.dynamic_import_start = patterns_before(out.query.get(), dynamic_import_offset);
    return true;
}

}  // namespace tarnid
