#pragma once
// The summaries of the "//", "///" and "#" comment runs above declarations. Many declarations can
// sit under one run (attribute lines such as "#[A] fn f() {}" continue a "#" run), and a run of
// empty comment lines never fills a summary, so each run is found once and read once, from its
// top down and only as far as a look-up needs; a look-up in what has been read is a search of it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "textutil/doc_text.h"

namespace tarnid {

class LineCommentRuns {
public:
    // `lines` must outlive the runs.
    explicit LineCommentRuns(const std::vector<std::string_view>& lines) : lines_(lines) {}

    // The comment lines directly above line i, or above one blank line there, from their run's top.
    DocLookup summary_above(std::size_t i);

private:
    enum Run : std::size_t { kSlashes, kTripleSlashes, kHashes, kRuns };

    // A run read from its top down to the line before `next`. Only lines with text change the
    // answer, so `answers` holds, for each of them, the answer of a look-up there; once the text
    // is full the last of them answers for the rest of the run.
    struct Reading {
        explicit Reading(std::size_t top) : next(top) {}
        std::size_t next;
        DocText text;
        std::vector<std::pair<std::size_t, DocLookup>> answers;  // by line, ascending
    };

    bool in_run(Run run, std::size_t k) const;
    // The first line of the run that holds line k (which belongs to it).
    std::size_t run_top(Run run, std::size_t k);
    // The summary of lines top..k of a run.
    DocLookup summary_to(Run run, std::size_t top, std::size_t k);

    const std::vector<std::string_view>& lines_;
    std::vector<std::uint32_t> tops_[kRuns];  // top + 1 of a line's run once known, else 0
    std::unordered_map<std::size_t, Reading> readings_[kRuns];  // by top
};

}  // namespace tarnid
