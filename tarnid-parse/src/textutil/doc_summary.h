#pragma once
// One-line summaries of the documentation written next to a declaration: a Python docstring
// below it, or a block or line comment above it. Lines only; no parser and no language.
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "textutil/comment_runs.h"
#include "textutil/doc_text.h"

namespace tarnid {

// White-space runs collapsed to one space, trimmed; under 5 UTF-16 units is none, over 80 units
// is cut to 77 units and "...".
DocLookup summarise_doc(std::string_view text);

// The lookups of one file. Declarations on one line share one lookup, and each comment run is
// read once for all the declarations under it, so neither a line that holds thousands of
// declarations nor a long run of comment-like lines costs each declaration a pass over it.
class DocFinder {
public:
    // `lines` are the file's lines without their line feeds and one trailing carriage return;
    // they must outlive the finder.
    explicit DocFinder(const std::vector<std::string_view>& lines) : lines_(lines), runs_(lines) {}

    // The documentation of the declaration on 0-based line `line_index`.
    DocLookup find(std::size_t line_index);

private:
    DocLookup look_up(std::size_t i);

    const std::vector<std::string_view>& lines_;
    LineCommentRuns runs_;
    std::unordered_map<std::size_t, DocLookup> found_;
};

// One lookup, as `DocFinder::find`.
DocLookup doc_for_symbol(const std::vector<std::string_view>& lines, std::size_t line_index);

}  // namespace tarnid
