#include "textutil/doc_summary.h"

#include <algorithm>
#include <cstdint>

#include "js/patterns.h"
#include "js/text.h"

namespace tarnid {

namespace {

constexpr std::uint64_t kMinUnits = 5;
constexpr std::uint64_t kMaxUnits = 80;
constexpr std::uint64_t kCutUnits = 77;
// A docstring that does not close on its first line is read this many lines further.
constexpr std::size_t kDocstringLines = 9;

void append_piece(std::string& out, std::string_view piece) {
    if (!out.empty()) out += ' ';
    out += piece;
}

// Non-empty pieces only, so the result is empty exactly when nothing was collected.
void append_non_empty(std::string& out, std::string_view piece) {
    if (!piece.empty()) append_piece(out, piece);
}

DocLookup docstring_at(const std::vector<std::string_view>& lines, std::size_t j, std::string_view t,
                       const RegexCaptures& caps) {
    const std::string_view quotes = caps[1]->in(t);
    const std::string_view rest = caps[2]->in(t);
    if (const std::size_t at = rest.find(quotes); at != std::string_view::npos) {
        return summarise_doc(rest.substr(0, at));
    }
    std::string collected;
    append_non_empty(collected, rest);
    const std::size_t last = std::min(lines.size(), j + 1 + kDocstringLines);
    for (std::size_t k = j + 1; k < last; ++k) {
        const std::string_view line = js_trim(lines[k]);
        const std::size_t at = line.find(quotes);
        append_non_empty(collected, line.substr(0, at));
        if (at != std::string_view::npos) break;
    }
    return summarise_doc(collected);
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
    std::string collected;
    const std::string opened = DOC_OPEN_RE().replace_first(t, "");
    const std::string first = DOC_CLOSE_RE().replace_first(opened, "");
    append_non_empty(collected, js_trim(first));
    for (std::size_t k = j + 1; k < i && k < lines.size(); ++k) {
        const std::string closed = DOC_CLOSE_RE().replace_first(js_trim(lines[k]), "");
        const std::string unstarred = DOC_STAR_RE().replace_first(closed, "");
        const std::string_view text = js_trim(unstarred);
        if (text.empty()) continue;
        if (text.front() == '@') break;  // tag lines end the prose
        append_piece(collected, text);
    }
    if (collected.empty()) return std::nullopt;
    return summarise_doc(collected);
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

// The run of lines, from `k` upward, that `belongs` accepts (trimmed); each gives `piece` of it.
template <typename Belongs, typename Piece>
std::string join_upward_run(const std::vector<std::string_view>& lines, std::size_t k, Belongs belongs,
                            Piece piece) {
    std::vector<std::string_view> pieces;
    for (std::size_t m = k + 1; m-- > 0;) {
        const std::string_view t = js_trim(lines[m]);
        if (!belongs(t)) break;
        pieces.push_back(js_trim(piece(t)));
    }
    std::string joined;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it != pieces.rbegin()) joined += ' ';
        joined += *it;
    }
    return joined;
}

// "//", "///" or "#" comment lines directly above, or above one blank line.
DocLookup line_comments_above(const std::vector<std::string_view>& lines, std::size_t i) {
    if (i == 0) return DocLookup::none();
    std::size_t k = i - 1;
    if (k >= lines.size() || js_trim(lines[k]).empty()) {
        if (i < 2) return DocLookup::none();
        k = i - 2;
    }
    if (k >= lines.size()) return DocLookup::none();
    const std::string_view t = js_trim(lines[k]);
    if (t.starts_with("//")) {
        const std::string_view prefix = t.starts_with("///") ? "///" : "//";
        return summarise_doc(join_upward_run(
            lines, k, [&](std::string_view s) { return s.starts_with(prefix); },
            [&](std::string_view s) { return s.substr(prefix.size()); }));
    }
    if (t.starts_with('#') && !t.starts_with("#!")) {
        return summarise_doc(join_upward_run(
            lines, k, [](std::string_view s) { return s.starts_with('#'); },
            [](std::string_view s) { return s.substr(1); }));
    }
    return DocLookup::none();
}

}  // namespace

DocLookup summarise_doc(std::string_view text) {
    const std::string collapsed = WHITESPACE_RUN_RE().replace_all(text, " ");
    const std::string_view t = js_trim(collapsed);
    const std::uint64_t units = utf16_len(t);
    if (units < kMinUnits) return DocLookup::none();
    if (units <= kMaxUnits) return DocLookup::text(std::string(t));
    const std::optional<std::string_view> head = utf16_prefix(t, kCutUnits);
    if (!head) return DocLookup::split_surrogate();
    std::string cut;
    cut.reserve(head->size() + 3);
    cut.append(*head).append("...");
    return DocLookup::text(std::move(cut));
}

DocLookup doc_for_symbol(const std::vector<std::string_view>& lines, std::size_t line_index) {
    if (auto found = python_docstring(lines, line_index)) return std::move(*found);
    if (auto found = block_comment_above(lines, line_index)) return std::move(*found);
    return line_comments_above(lines, line_index);
}

}  // namespace tarnid
