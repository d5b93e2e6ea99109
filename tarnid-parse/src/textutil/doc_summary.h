#pragma once
// One-line summaries of the documentation written next to a declaration: a Python docstring
// below it, or a block or line comment above it. Lines only; no parser and no language.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnid {

// No summary, a summary, or a decline (a cut that would split a surrogate pair).
struct DocLookup {
    std::optional<std::string> summary;
    std::string_view decline;  // non-empty only for a declined lookup

    bool declined() const noexcept { return !decline.empty(); }

    static DocLookup none() { return {}; }
    static DocLookup text(std::string s) { return {std::move(s), {}}; }
    static DocLookup split_surrogate() { return {std::nullopt, "a cut would split a surrogate pair"}; }
};

// White-space runs collapsed to one space, trimmed; under 5 UTF-16 units is none, over 80 units
// is cut to 77 units and "...".
DocLookup summarise_doc(std::string_view text);

// `lines` are the file's lines without their line feeds and one trailing carriage return;
// `line_index` is the declaration's 0-based line.
DocLookup doc_for_symbol(const std::vector<std::string_view>& lines, std::size_t line_index);

}  // namespace tarnid
