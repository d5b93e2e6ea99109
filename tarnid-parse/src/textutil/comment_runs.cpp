#include "textutil/comment_runs.h"

#include <algorithm>
#include <iterator>

#include "js/text.h"

namespace tarnid {

namespace {

// The comment marker each run's lines lose; a "///" line in a "//" run keeps its third slash.
constexpr std::size_t kPrefixes[] = {2, 3, 1};

}  // namespace

bool LineCommentRuns::in_run(Run run, std::size_t k) const {
    const std::string_view t = js_trim_start(lines_[k]);
    switch (run) {
        case kSlashes: return t.starts_with("//");
        case kTripleSlashes: return t.starts_with("///");
        default: return t.starts_with('#');
    }
}

std::size_t LineCommentRuns::run_top(Run run, std::size_t k) {
    std::vector<std::uint32_t>& tops = tops_[run];
    if (tops.empty()) tops.resize(lines_.size());
    // Up to a line whose top is known, or to the run's first line; the lines passed learn it.
    std::size_t m = k;
    while (tops[m] == 0 && m > 0 && in_run(run, m - 1)) --m;
    const std::size_t top = tops[m] != 0 ? tops[m] - 1 : m;
    for (std::size_t s = k + 1; s-- > m;) tops[s] = static_cast<std::uint32_t>(top + 1);
    return top;
}

DocLookup LineCommentRuns::summary_to(Run run, std::size_t top, std::size_t k) {
    Reading& reading = readings_[run].try_emplace(top, top).first->second;
    for (; reading.next <= k && !reading.text.full(); ++reading.next) {
        if (reading.next > top) reading.text.add(" ");
        const std::string_view piece = js_trim(js_trim(lines_[reading.next]).substr(kPrefixes[run]));
        // An empty line leaves only the pending space that the next text would leave anyway.
        if (piece.empty()) continue;
        reading.text.add(piece);
        reading.answers.emplace_back(reading.next, DocText(reading.text).finish());
    }
    const auto after = std::upper_bound(reading.answers.begin(), reading.answers.end(), k,
                                        [](std::size_t line, const auto& answer) { return line < answer.first; });
    if (after == reading.answers.begin()) return DocLookup::none();
    return std::prev(after)->second;
}

DocLookup LineCommentRuns::summary_above(std::size_t i) {
    if (i == 0) return DocLookup::none();
    std::size_t k = i - 1;
    if (k >= lines_.size() || js_trim(lines_[k]).empty()) {
        if (i < 2) return DocLookup::none();
        k = i - 2;
    }
    if (k >= lines_.size()) return DocLookup::none();
    const std::string_view t = js_trim(lines_[k]);
    Run run;
    if (t.starts_with("///")) {
        run = kTripleSlashes;
    } else if (t.starts_with("//")) {
        run = kSlashes;
    } else if (t.starts_with('#') && !t.starts_with("#!")) {
        run = kHashes;
    } else {
        return DocLookup::none();
    }
    return summary_to(run, run_top(run, k), k);
}

}  // namespace tarnid
