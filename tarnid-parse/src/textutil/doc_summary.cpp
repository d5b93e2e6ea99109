#include "textutil/doc_summary.h"

#include <algorithm>
#include <cstdint>

#include "js/patterns.h"
#include "js/text.h"
#include "textutil/capped_text.h"

namespace tarnid {

namespace {

constexpr std::uint64_t kMinUnits = 5;
constexpr std::uint64_t kMaxUnits = 80;
constexpr std::uint64_t kCutUnits = 77;
// A docstring that does not close on its first line is read this many lines further.
constexpr std::size_t kDocstringLines = 9;

// A summary made as its text arrives: each white-space run (JavaScript's set, as the white-space
// run pattern matches it) becomes one space, the ends are trimmed, and once more than 80 units have
// arrived nothing that follows can change the answer.
class Summary {
public:
    void add(std::string_view text) {
        for (std::size_t at = 0; at < text.size() && !full();) {
            const CodePoint c = code_point_at(text, at);
            if (is_js_whitespace(c.value)) {
                space_pending_ = started_;
            } else {
                if (space_pending_) kept_.append(" ");
                space_pending_ = false;
                started_ = true;
                kept_.append(text.substr(at, c.bytes));
            }
            at += c.bytes;
        }
    }

    // Pieces joined with single spaces, empty ones dropped.
    void add_piece(std::string_view piece) {
        if (piece.empty()) return;
        if (pieces_++ > 0) add(" ");
        add(piece);
    }
    bool has_pieces() const noexcept { return pieces_ > 0; }

    bool full() const noexcept { return kept_.over(); }

    DocLookup finish() && {
        if (!full() && kept_.units() < kMinUnits) return DocLookup::none();
        std::optional<std::string> text = std::move(kept_).finish(kCutUnits, "...");
        if (!text) return DocLookup::split_surrogate();
        return DocLookup::text(std::move(*text));
    }

private:
    CappedText kept_{kMaxUnits};
    bool started_ = false;
    bool space_pending_ = false;
    std::size_t pieces_ = 0;
};

DocLookup docstring_at(const std::vector<std::string_view>& lines, std::size_t j, std::string_view t,
                       const RegexCaptures& caps) {
    const std::string_view quotes = caps[1]->in(t);
    const std::string_view rest = caps[2]->in(t);
    if (const std::size_t at = rest.find(quotes); at != std::string_view::npos) {
        return summarise_doc(rest.substr(0, at));
    }
    Summary summary;
    summary.add_piece(rest);
    const std::size_t last = std::min(lines.size(), j + 1 + kDocstringLines);
    for (std::size_t k = j + 1; k < last && !summary.full(); ++k) {
        const std::string_view line = js_trim(lines[k]);
        const std::size_t at = line.find(quotes);
        summary.add_piece(line.substr(0, at));
        if (at != std::string_view::npos) break;
    }
    return std::move(summary).finish();
}

// A docstring on one of the two lines below a def or class line, blank lines passed over.
std::optional<DocLookup> python_docstring(const std::vector<std::string_view>& lines, std::size_t i) {
    if (i >= lines.size() || lines[i].empty() || !PY_DEF_LINE_RE().is_match(lines[i])) return std::nullopt;
    RegexCaptures caps;
    for (std::size_t j = i + 1; j <= i + 2 && j < lines.size(); ++j) {
        const std::string_view t = js_trim(lines[j]);
        if (PY_DOCSTRING_RE().captures_into(t, 0, caps)) return docstring_at(lines, j, t, caps);
        if (!t.empty()) break;
    }
    return std::nullopt;
}

// The block comment that opens on line j (its opening line trimmed in `t`), read up to the
// declaration on line i; none when it holds no text, so the line-comment search follows.
std::optional<DocLookup> comment_block(const std::vector<std::string_view>& lines, std::size_t j,
                                       std::size_t i, std::string_view t) {
    Summary summary;
    std::string unopened;
    std::string unclosed;
    summary.add_piece(js_trim(DOC_CLOSE_RE().remove_first(DOC_OPEN_RE().remove_first(t, unopened), unclosed)));
    for (std::size_t k = j + 1; k < i && k < lines.size(); ++k) {
        const std::string_view closed = DOC_CLOSE_RE().remove_first(js_trim(lines[k]), unclosed);
        const std::string_view text = js_trim(DOC_STAR_RE().remove_first(closed, unopened));
        if (text.empty()) continue;
        if (text.front() == '@') break;  // tag lines end the prose
        summary.add_piece(text);
    }
    if (!summary.has_pieces()) return std::nullopt;
    return std::move(summary).finish();
}

// A block comment on one of the two lines above, blank lines and closing lines passed over.
std::optional<DocLookup> block_comment_above(const std::vector<std::string_view>& lines, std::size_t i) {
    for (std::size_t up = 1; up <= 2 && up <= i; ++up) {
        const std::size_t j = i - up;
        if (j >= lines.size()) continue;
        const std::string_view t = js_trim(lines[j]);
        if (t.empty() || t.starts_with("*/")) continue;
        if (t.size() < 2) return std::nullopt;
        if (t.ends_with("*/")) {
            const auto caps = ONE_LINE_DOC_RE().captures(t);
            if (caps && (*caps)[1] && !(*caps)[1]->empty()) return summarise_doc((*caps)[1]->in(t));
        }
        if (t.starts_with("/*")) return comment_block(lines, j, i, t);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

DocLookup summarise_doc(std::string_view text) {
    Summary summary;
    summary.add(text);
    return std::move(summary).finish();
}

bool DocFinder::in_run(Run run, std::size_t k) const {
    const std::string_view t = js_trim_start(lines_[k]);
    switch (run) {
        case kSlashes: return t.starts_with("//");
        case kTripleSlashes: return t.starts_with("///");
        default: return t.starts_with('#');
    }
}

std::size_t DocFinder::run_top(Run run, std::size_t k) {
    std::vector<std::uint32_t>& tops = tops_[run];
    if (tops.empty()) tops.resize(lines_.size());
    // Up to a line whose top is known, or to the run's first line; the lines passed learn it.
    std::size_t m = k;
    while (tops[m] == 0 && m > 0 && in_run(run, m - 1)) --m;
    const std::size_t top = tops[m] != 0 ? tops[m] - 1 : m;
    for (std::size_t s = k + 1; s-- > m;) tops[s] = static_cast<std::uint32_t>(top + 1);
    return top;
}

// "//", "///" or "#" comment lines directly above, or above one blank line; the run is read from
// its first line down, as its summary does.
DocLookup DocFinder::line_comments_above(std::size_t i) {
    if (i == 0) return DocLookup::none();
    std::size_t k = i - 1;
    if (k >= lines_.size() || js_trim(lines_[k]).empty()) {
        if (i < 2) return DocLookup::none();
        k = i - 2;
    }
    if (k >= lines_.size()) return DocLookup::none();
    const std::string_view t = js_trim(lines_[k]);
    Run run;
    std::size_t prefix;
    if (t.starts_with("///")) {
        run = kTripleSlashes;
        prefix = 3;
    } else if (t.starts_with("//")) {
        run = kSlashes;
        prefix = 2;
    } else if (t.starts_with('#') && !t.starts_with("#!")) {
        run = kHashes;
        prefix = 1;
    } else {
        return DocLookup::none();
    }
    Summary summary;
    const std::size_t top = run_top(run, k);
    for (std::size_t m = top; m <= k && !summary.full(); ++m) {
        if (m > top) summary.add(" ");
        summary.add(js_trim(js_trim(lines_[m]).substr(prefix)));
    }
    return std::move(summary).finish();
}

DocLookup DocFinder::look_up(std::size_t i) {
    if (auto found = python_docstring(lines_, i)) return std::move(*found);
    if (auto found = block_comment_above(lines_, i)) return std::move(*found);
    return line_comments_above(i);
}

DocLookup DocFinder::find(std::size_t line_index) {
    if (const auto known = found_.find(line_index); known != found_.end()) return known->second;
    return found_.emplace(line_index, look_up(line_index)).first->second;
}

DocLookup doc_for_symbol(const std::vector<std::string_view>& lines, std::size_t line_index) {
    return DocFinder(lines).find(line_index);
}

}  // namespace tarnid
