#pragma once
// One-line summaries of the documentation written next to a declaration: a Python docstring
// below it, or a block or line comment above it. Lines only; no parser and no language.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The lookups of one file. Declarations on one line share one lookup, and a run of comment lines
// is found once and read from its top only as far as its summary needs, so neither a line that
// holds thousands of declarations nor a long run of comment-like lines costs each declaration a
// pass over it.
class DocFinder {
public:
    // `lines` are the file's lines without their line feeds and one trailing carriage return;
    // they must outlive the finder.
    explicit DocFinder(const std::vector<std::string_view>& lines) : lines_(lines) {}

    // The documentation of the declaration on 0-based line `line_index`.
    DocLookup find(std::size_t line_index);

private:
    // The comment runs that "//", "///" and "#" lines make.
    enum Run : std::size_t { kSlashes, kTripleSlashes, kHashes, kRuns };

    DocLookup look_up(std::size_t i);
    DocLookup line_comments_above(std::size_t i);
    bool in_run(Run run, std::size_t k) const;
    // The first line of the run that holds line k (which belongs to it).
    std::size_t run_top(Run run, std::size_t k);

    const std::vector<std::string_view>& lines_;
    std::unordered_map<std::size_t, DocLookup> found_;
    std::vector<std::uint32_t> tops_[kRuns];  // top + 1 of a line's run once known, else 0
};

// One lookup, as `DocFinder::find`.
DocLookup doc_for_symbol(const std::vector<std::string_view>& lines, std::size_t line_index);

}  // namespace tarnid
