#include "clone/slice_tokenizer.h"

#include <algorithm>

#include "analysis/token_pattern.h"
#include "js/text.h"

namespace tarnid {

namespace {

constexpr std::string_view kStringToken = "$S";
constexpr std::string_view kNumberToken = "$N";
constexpr std::string_view kIdentifierToken = "$I";
constexpr std::string_view kReplacementToken = "\xEF\xBF\xBD";  // U+FFFD

bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_word(unsigned char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

// The position just past a Lua long comment ("--[", k "=", "[" ... "]", k "=", "]") that opens
// at `pos`, or none. `failed_from` remembers, per level, the earliest opener whose closer was not
// found: a later opener of that level searches a part of the same text and cannot find one either.
std::optional<std::size_t> lua_long_comment_end(std::string_view s, std::size_t pos,
                                                std::unordered_map<std::size_t, std::size_t>& failed_from) {
    if (s.size() - pos < 4 || s.compare(pos, 3, "--[") != 0) return std::nullopt;
    std::size_t i = pos + 3;
    std::size_t level = 0;
    while (i < s.size() && s[i] == '=') {
        ++i;
        ++level;
    }
    if (i >= s.size() || s[i] != '[') return std::nullopt;
    if (const auto known = failed_from.find(level); known != failed_from.end() && known->second <= pos)
        return std::nullopt;
    for (std::size_t at = s.find(']', i + 1); at != std::string_view::npos; at = s.find(']', at + 1)) {
        std::size_t j = at + 1;
        std::size_t run = 0;
        while (run < level && j < s.size() && s[j] == '=') {
            ++j;
            ++run;
        }
        if (run == level && j < s.size() && s[j] == ']') return j + 1;
    }
    failed_from.emplace(level, pos);
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> SpanLookup::end_at(std::size_t start) const {
    if (sorted_.empty()) return std::nullopt;
    const auto [first, last] = std::equal_range(
        sorted_.begin(), sorted_.end(), OffsetPair{static_cast<std::uint32_t>(start), 0},
        [](const OffsetPair& a, const OffsetPair& b) { return a.first < b.first; });
    for (auto it = last; it != first;) {
        --it;
        if (it->second <= limit_) return it->second;
    }
    return std::nullopt;
}

// A scan that fails from one opener fails from every later opener of the same kind (a later
// opener sits inside an escape pair of the failed scan, whose pairing it then shares), so each
// kind is scanned to the end at most once.
std::size_t QuoteScanner::token_end(std::string_view s, std::size_t pos) {
    const char q = s[pos];
    if (q != '`' && s.size() - pos >= 3 && s[pos + 1] == q && s[pos + 2] == q) {
        if (const auto end = scan(s, pos, q == '"' ? kTripleDouble : kTripleSingle)) return *end;
    }
    const Kind kind = q == '"' ? kDouble : q == '\'' ? kSingle : kBacktick;
    if (const auto end = scan(s, pos, kind)) return *end;
    return pos + 1;  // the quote alone, as punctuation
}

std::optional<std::size_t> QuoteScanner::scan(std::string_view s, std::size_t pos, Kind kind) {
    if (pos >= failed_from_[kind]) return std::nullopt;
    const bool triple = kind == kTripleDouble || kind == kTripleSingle;
    const char q = s[pos];
    std::size_t i = pos + (triple ? 3 : 1);
    for (;;) {
        if (triple && s.size() - i >= 3 && s[i] == q && s[i + 1] == q && s[i + 2] == q) return i + 3;
        if (i >= s.size()) break;
        if (s[i] == '\\') {
            if (i + 1 >= s.size()) break;  // an escape needs its character
            i += 2;  // quotes and backslashes are ASCII: skipping one byte of a longer character is safe
        } else if (!triple && s[i] == q) {
            return i + 1;
        } else {
            ++i;
        }
    }
    failed_from_[kind] = pos;
    return std::nullopt;
}

SliceTokenizer::SliceTokenizer(TokenPattern& pattern, bool lua_long_comments, std::string_view text,
                               SpanLookup spans)
    : pattern_(pattern), lua_(lua_long_comments), text_(text), spans_(spans), keywords_(tables().cloneKeywords) {}

std::optional<TokenStep> SliceTokenizer::step(std::size_t pos) {
    const std::string_view slice = text_;
    if (pos > slice.size()) return std::nullopt;
    pos = slice.size() - js_trim_start(slice.substr(pos)).size();
    if (pos == slice.size()) return std::nullopt;  // only white space left: no match
    TokenStep step;
    step.start = pos;
    if (lua_) {
        if (const auto after = lua_long_comment_end(slice, pos, lua_failed_from_)) {
            step.next = *after;
            return step;
        }
    }
    RegexSpan m{pos, pos};
    const char c = slice[pos];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\'' || c == '`') {
        // No comment opens with a quote, so the pattern would match a string or the quote alone.
        m.end = quotes_.token_end(slice, pos);
    } else if (is_ascii_letter(u) || c == '_' || c == '$') {
        // No comment opens with these either: the identifier alternative, a run of ASCII word
        // characters.
        m.end = pos + 1;
        while (m.end < slice.size() && is_ascii_word(static_cast<unsigned char>(slice[m.end]))) ++m.end;
    } else if (u < 0x80 && !is_ascii_digit(u) && !pattern_.is_comment_at(slice, pos)) {
        // Any other ASCII character that opens no comment is a token of its own.
        m.end = pos + 1;
    } else {
        // The anchored pattern sees the rest of the slice, so "$" is still the slice's end.
        const std::optional<RegexSpan> found = pattern_.regex.find(slice.substr(pos));
        if (!found) return std::nullopt;
        m = {pos + found->start, pos + found->end};
    }

    const auto add = [&step](std::string_view token) { step.tokens[step.count++] = token; };
    if (const auto span_end = spans_.end_at(m.start)) {
        add(kStringToken);
        step.next = *span_end > m.start ? *span_end : m.end;
        return step;
    }
    step.next = m.end;
    if (pattern_.is_comment_at(slice, m.start)) return step;

    const std::string_view text = m.in(slice);
    const auto first = static_cast<unsigned char>(text.front());
    if (first == '"' || first == '\'' || first == '`') {
        add(kStringToken);
    } else if (is_ascii_digit(first)) {
        add(kNumberToken);
    } else if (is_ascii_letter(first) || first == '_' || first == '$') {
        add(keywords_.contains(text) ? text : kIdentifierToken);
    } else if (text.size() == 4) {
        // A character above U+FFFF counts as its two UTF-16 halves.
        add(kReplacementToken);
        add(kReplacementToken);
    } else {
        add(text);
    }
    return step;
}

}  // namespace tarnid
