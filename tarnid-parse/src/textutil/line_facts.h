#pragma once
// What the declaration-line search asks of a line, kept per line: many records can start on one
// long line (a minified bundle holds thousands), and each asks again, so each line is looked at
// once, when first asked, and the answers are shared.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnid {

class LineFacts {
public:
    // `lines` must outlive the facts.
    explicit LineFacts(const std::vector<std::string_view>& lines) : lines_(lines) {}

    const std::vector<std::string_view>& lines() const noexcept { return lines_; }
    std::size_t size() const noexcept { return lines_.size(); }
    std::string_view operator[](std::size_t i) const noexcept { return lines_[i]; }

    // Neither blank (JavaScript white space only) nor a decorator or attribute line.
    bool opens_declaration(std::size_t i);
    // Count of "(" minus count of ")".
    std::int64_t paren_balance(std::size_t i);

private:
    enum : std::uint8_t { kClassified = 1, kOpens = 2, kBalanced = 4 };
    std::uint8_t& state(std::size_t i);

    const std::vector<std::string_view>& lines_;
    std::vector<std::uint8_t> state_;     // sized on first use
    std::vector<std::int32_t> balance_;  // a parsed text has at most 2^20 units, so it fits
};

// The 0-based index of a declaration's own first line, looked for from index `start` past blank
// and decorator lines (and the lines of a decorator's parenthesised arguments), within 40 lines
// and not past `end`; `start` when the window holds no such line.
std::size_t declaration_line(LineFacts& lines, std::size_t start, std::optional<std::size_t> end);

}  // namespace tarnid
