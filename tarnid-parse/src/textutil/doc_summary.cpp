#include "textutil/doc_summary.h"

#include <algorithm>

#include "js/patterns.h"
#include "js/text.h"

namespace tarnid {

namespace {

// A docstring that does not close on its first line is read this many lines further.
constexpr std::size_t kDocstringLines = 9;

DocLookup docstring_at(const std::vector<std::string_view>& lines, std::size_t j, std::string_view t,
                       const RegexCaptures& caps) {
    const std::string_view quotes = caps[1]->in(t);
    const std::string_view rest = caps[2]->in(t);
    if (const std::size_t at = rest.find(quotes); at != std::string_view::npos) {
        return summarise_doc(rest.substr(0, at));
    }
    DocText summary;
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
    DocText summary;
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
    DocText summary;
    summary.add(text);
    return std::move(summary).finish();
}

DocLookup DocFinder::look_up(std::size_t i) {
    if (auto found = python_docstring(lines_, i)) return std::move(*found);
    if (auto found = block_comment_above(lines_, i)) return std::move(*found);
    return runs_.summary_above(i);
}

DocLookup DocFinder::find(std::size_t line_index) {
    if (const auto known = found_.find(line_index); known != found_.end()) return known->second;
    return found_.emplace(line_index, look_up(line_index)).first->second;
}

DocLookup doc_for_symbol(const std::vector<std::string_view>& lines, std::size_t line_index) {
    return DocFinder(lines).find(line_index);
}

}  // namespace tarnid
