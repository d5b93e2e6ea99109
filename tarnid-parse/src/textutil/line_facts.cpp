/*
 * Answers, per line and only once, whether the line can open a declaration and what its
 * parenthesis balance is. These answers are kept as flag bits in one byte per line plus a balance
 * vector. declaration_line uses them to step past decorator lines to a declaration's own first
 * line.
 */
#include "textutil/line_facts.h"

#include <algorithm>

#include "js/patterns.h"
#include "js/text.h"

namespace tarnid {

// Sizing on the first call means a LineFacts that is never asked holds no per-line storage.
std::uint8_t& LineFacts::state(std::size_t i) {
    if (state_.empty()) state_.resize(lines_.size());
    return state_[i];
}

bool LineFacts::opens_declaration(std::size_t i) {
    std::uint8_t& s = state(i);
    if (!(s & kClassified)) {
        const std::string_view line = lines_[i];
        s |= kClassified;
        if (!js_trim_start(line).empty() && !DECORATOR_LINE_RE().is_match(line)) s |= kOpens;
    }
    return s & kOpens;
}

std::int64_t LineFacts::paren_balance(std::size_t i) {
    std::uint8_t& s = state(i);
    if (balance_.empty()) balance_.resize(lines_.size());
    if (!(s & kBalanced)) {
        const std::string_view line = lines_[i];
        s |= kBalanced;
        balance_[i] = static_cast<std::int32_t>(std::count(line.begin(), line.end(), '(') -
                                                std::count(line.begin(), line.end(), ')'));
    }
    return balance_[i];
}

std::size_t declaration_line(LineFacts& lines, std::size_t start, std::optional<std::size_t> end) {
    if (lines.size() == 0) return start;
    std::size_t window_end = start + 40;
    if (end && *end < window_end) window_end = *end;
    window_end = std::min(window_end, lines.size() - 1);
    // This happens when start lies past the last line or end lies before start.
    if (window_end < start) return start;
    // Parenthesis depth keeps a multi-line decorator's arguments from counting as the declaration.
    std::int64_t depth = 0;
    for (std::size_t i = start; i <= window_end; ++i) {
        if (depth == 0 && lines.opens_declaration(i)) return i;
        if (i == window_end) break;  // the last line's balance decides nothing
        // Clamping at zero keeps a stray ")" from forcing later lines to wait for a "(". For
        // example, "@D(" takes depth to 1, so " x)" is skipped and brings it back to 0, and the
        // next line is checked.
        depth = std::max<std::int64_t>(depth + lines.paren_balance(i), 0);
    }
    return start;
}

}  // namespace tarnid
