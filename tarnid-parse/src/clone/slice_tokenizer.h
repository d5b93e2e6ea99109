#pragma once
// The normalised tokens of a slice, one step at a time: each step skips white space and reads one
// match of the comment-and-token pattern (or one Lua long comment) into none, one or two tokens.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "tables.h"

namespace tarnid {

struct TokenPattern;

// (start, end): code units from the parser, or UTF-8 byte offsets after map_unit_ranges.
using OffsetPair = std::pair<std::uint32_t, std::uint32_t>;

// The regular-expression literal spans that count in one slice, by start: of the spans that start
// at a position and end at or before `limit`, the last in list order. `sorted` is sorted by start,
// stably, so list order holds among equal starts.
class SpanLookup {
public:
    SpanLookup() = default;
    SpanLookup(std::span<const OffsetPair> sorted, std::size_t limit) noexcept : sorted_(sorted), limit_(limit) {}
    std::optional<std::size_t> end_at(std::size_t start) const;

private:
    std::span<const OffsetPair> sorted_;
    std::size_t limit_ = 0;
};

// One step: the match (or Lua long comment) starts at `start`, the first position at or after the
// step's own that is not white space, and the next step begins at `next`.
struct TokenStep {
    std::size_t start = 0;
    std::size_t next = 0;
    std::array<std::string_view, 2> tokens;
    std::uint8_t count = 0;
};

// A quote with no closer would make the pattern run to the end of the slice, once per such quote:
// the scanner remembers, per kind of quote, from where the scan is known to fail.
class QuoteScanner {
public:
    // The end of the token that the pattern matches at `pos`, where s[pos] is a quote.
    std::size_t token_end(std::string_view s, std::size_t pos);

private:
    enum Kind { kTripleDouble, kTripleSingle, kDouble, kSingle, kBacktick, kKinds };
    std::optional<std::size_t> scan(std::string_view s, std::size_t pos, Kind kind);

    std::size_t failed_from_[kKinds] = {std::string_view::npos, std::string_view::npos, std::string_view::npos,
                                        std::string_view::npos, std::string_view::npos};
};

// The steps over one slice. `text` ends where the slice ends (so "$" and every scan stop there);
// positions are offsets into `text`, and nothing before a step's position is looked at, so the
// slice's start is simply where the first step begins.
class SliceTokenizer {
public:
    SliceTokenizer(TokenPattern& pattern, bool lua_long_comments, std::string_view text, SpanLookup spans);

    // The step from `pos`; none when only white space is left (or `pos` is past the end).
    std::optional<TokenStep> step(std::size_t pos);

    std::string_view text() const noexcept { return text_; }

private:
    TokenPattern& pattern_;
    bool lua_;
    std::string_view text_;
    SpanLookup spans_;
    const StringSet& keywords_;
    QuoteScanner quotes_;
    std::unordered_map<std::size_t, std::size_t> lua_failed_from_;
};

}  // namespace tarnid
