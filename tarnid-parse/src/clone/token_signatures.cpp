#include "clone/token_signatures.h"

#include <algorithm>
#include <unordered_map>

#include "clone/minhash.h"
#include "analysis/token_pattern.h"
#include "js/text.h"
#include "panic.h"
#include "tables.h"
#include "ts_handles.h"

namespace tarnid {

namespace {

constexpr std::string_view kStringToken = "$S";
constexpr std::string_view kNumberToken = "$N";
constexpr std::string_view kIdentifierToken = "$I";
constexpr std::string_view kReplacementToken = "\xEF\xBF\xBD";  // U+FFFD

constexpr std::uint32_t kMinSpanLines = 5;  // end line minus line
constexpr std::size_t kMinTokens = 8;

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

// The token pattern's string alternatives, scanned by hand. A quote without a closer would make
// the pattern run to the end of the slice and then fall back to the one-character token, once per
// such quote: quadratic on text full of unmatched quotes. A scan that fails from one opener fails
// from every later opener of the same kind (a later opener sits inside an escape pair of the
// failed scan, whose pairing it then shares), so each kind is scanned to the end at most once.
class QuoteScanner {
public:
    // The end of the token that the pattern matches at `pos`, where slice[pos] is a quote.
    std::size_t token_end(std::string_view s, std::size_t pos) {
        const char q = s[pos];
        if (q != '`' && s.size() - pos >= 3 && s[pos + 1] == q && s[pos + 2] == q) {
            if (const auto end = scan(s, pos, q == '"' ? kTripleDouble : kTripleSingle)) return *end;
        }
        const Kind kind = q == '"' ? kDouble : q == '\'' ? kSingle : kBacktick;
        if (const auto end = scan(s, pos, kind)) return *end;
        return pos + 1;  // the quote alone, as punctuation
    }

private:
    enum Kind { kTripleDouble, kTripleSingle, kDouble, kSingle, kBacktick, kKinds };

    std::optional<std::size_t> scan(std::string_view s, std::size_t pos, Kind kind) {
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

    std::size_t failed_from_[kKinds] = {std::string_view::npos, std::string_view::npos, std::string_view::npos,
                                        std::string_view::npos, std::string_view::npos};
};

std::vector<std::size_t> line_starts(const std::vector<std::string_view>& raw_lines) {
    std::vector<std::size_t> starts;
    starts.reserve(raw_lines.size() + 1);
    std::size_t at = 0;
    starts.push_back(at);
    for (const std::string_view line : raw_lines) {
        at += line.size() + 1;
        starts.push_back(at);
    }
    return starts;
}

void append_block(std::string& body, const MinhashValues& values) {
    const std::size_t at = body.size();
    body.resize(at + values.size() * 4);
    char* out = body.data() + at;
    for (const std::uint32_t v : values) {
        *out++ = static_cast<char>(v & 0xFF);
        *out++ = static_cast<char>((v >> 8) & 0xFF);
        *out++ = static_cast<char>((v >> 16) & 0xFF);
        *out++ = static_cast<char>(v >> 24);
    }
}

// The spans inside [s, e], made relative to s; of several with one start the later one counts.
void spans_of_slice(std::span<const OffsetPair> sorted, std::size_t s, std::size_t e,
                    std::vector<SliceSpan>& out) {
    out.clear();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), s,
                               [](const OffsetPair& p, std::size_t v) { return p.first < v; });
    for (; it != sorted.end() && it->first <= e; ++it) {
        if (it->second > e) continue;
        const SliceSpan span{it->first - s, it->second - s};
        if (!out.empty() && out.back().start == span.start) {
            out.back().end = span.end;
        } else {
            out.push_back(span);
        }
    }
}

}  // namespace

std::optional<std::vector<OffsetPair>> regex_literal_spans(const GrammarEntry& entry, const TSTree* tree) {
    if (!entry.regexQuery) return std::nullopt;
    if (tree == nullptr) panic("regex literal spans need the syntax tree");
    std::vector<OffsetPair> out;
    const QueryCursorHandle cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), entry.regexQuery.get(), ts_tree_root_node(tree));
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSNode node = match.captures[i].node;
            out.emplace_back(ts_node_start_byte(node) / 2, ts_node_end_byte(node) / 2);
        }
    }
    return out;
}

void map_unit_ranges(const TextIndex& index, std::vector<OffsetPair>& pairs) {
    if (index.offsets.empty()) return;  // ASCII: a unit is a byte
    const std::size_t units = index.utf16.size();
    const auto map = [&](std::uint32_t u) { return index.offsets[std::min<std::size_t>(u, units)]; };
    for (auto& [start, end] : pairs) {
        start = map(start);
        end = map(end);
    }
}

void tokenize_slice(TokenPattern& pattern, bool lua_long_comments, std::string_view slice,
                    std::span<const SliceSpan> spans, std::vector<std::string_view>& tokens) {
    tokens.clear();
    const StringSet& keywords = tables().cloneKeywords;
    std::size_t next_span = 0;
    std::size_t pos = 0;
    QuoteScanner quotes;
    std::unordered_map<std::size_t, std::size_t> lua_failed_from;
    while (pos <= slice.size()) {
        pos = slice.size() - js_trim_start(slice.substr(pos)).size();
        if (pos == slice.size()) break;  // only white space left: no match
        if (lua_long_comments) {
            if (const auto after = lua_long_comment_end(slice, pos, lua_failed_from)) {
                pos = *after;
                continue;
            }
        }
        RegexSpan m{pos, pos};
        const char c = slice[pos];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'' || c == '`') {
            // No comment opens with a quote, so the pattern would match a string or the quote alone.
            m.end = quotes.token_end(slice, pos);
        } else if (is_ascii_letter(u) || c == '_' || c == '$') {
            // No comment opens with these either: the identifier alternative, a run of ASCII word
            // characters.
            m.end = pos + 1;
            while (m.end < slice.size() && is_ascii_word(static_cast<unsigned char>(slice[m.end]))) ++m.end;
        } else if (u < 0x80 && !is_ascii_digit(u) && !pattern.is_comment_at(slice, pos)) {
            // Any other ASCII character that opens no comment is a token of its own.
            m.end = pos + 1;
        } else {
            // The anchored pattern sees the rest of the slice, so "$" is still the slice's end.
            const std::optional<RegexSpan> found = pattern.regex.find(slice.substr(pos));
            if (!found) break;
            m = {pos + found->start, pos + found->end};
        }

        // Match starts only grow, so the spans are walked once.
        while (next_span < spans.size() && spans[next_span].start < m.start) ++next_span;
        if (next_span < spans.size() && spans[next_span].start == m.start) {
            tokens.push_back(kStringToken);
            pos = spans[next_span].end > m.start ? spans[next_span].end : m.end;
            continue;
        }
        pos = m.end;
        if (pattern.is_comment_at(slice, m.start)) continue;

        const std::string_view text = m.in(slice);
        const auto first = static_cast<unsigned char>(text.front());
        if (first == '"' || first == '\'' || first == '`') {
            tokens.push_back(kStringToken);
        } else if (is_ascii_digit(first)) {
            tokens.push_back(kNumberToken);
        } else if (is_ascii_letter(first) || first == '_' || first == '$') {
            tokens.push_back(keywords.contains(text) ? text : kIdentifierToken);
        } else if (text.size() == 4) {
            // A character above U+FFFF counts as its two UTF-16 halves.
            tokens.push_back(kReplacementToken);
            tokens.push_back(kReplacementToken);
        } else {
            tokens.push_back(text);
        }
    }
}

std::optional<std::string_view> add_token_signatures(AnalysisContext& context, std::string_view job_language,
                                                     std::string_view text,
                                                     const std::vector<std::string_view>& raw_lines,
                                                     const std::vector<OutlineEntry>& entries,
                                                     const GrammarEntry& entry, const TSTree* tree,
                                                     const TextIndex& index, AnalysisResult& result,
                                                     std::string& body) {
    const bool wants_spans = job_language == "typescript" || job_language == "javascript";
    const bool lua = job_language == "lua";
    const std::size_t n = raw_lines.size();

    // Built at the first qualifying entry and kept for the job.
    std::vector<std::size_t> starts;
    std::optional<std::vector<OffsetPair>> spans;
    TokenPattern* pattern = nullptr;
    std::vector<SliceSpan> slice_spans;
    std::vector<std::string_view> tokens;

    for (const OutlineEntry& e : entries) {
        const std::uint32_t line = e.line;
        const std::uint32_t end = e.end_line.value_or(line);
        if (end < line || end - line < kMinSpanLines) continue;

        const bool first_qualifying = starts.empty();
        if (first_qualifying) starts = line_starts(raw_lines);
        const std::size_t s = starts[std::min<std::size_t>(static_cast<std::uint32_t>(line - 1), n)];
        const std::size_t end_start = starts[std::min<std::size_t>(end, n)];
        const std::size_t slice_end = std::max(end_start == 0 ? 0 : end_start - 1, s);
        const std::string_view slice =
            s >= text.size() ? std::string_view() : text.substr(s, std::min(slice_end, text.size()) - s);

        if (wants_spans) {
            if (first_qualifying) {
                spans = regex_literal_spans(entry, tree);
                if (spans) {
                    map_unit_ranges(index, *spans);
                    std::stable_sort(spans->begin(), spans->end(),
                                     [](const OffsetPair& a, const OffsetPair& b) { return a.first < b.first; });
                }
            }
            if (!spans) return kRegexSpansMissing;
            spans_of_slice(*spans, s, slice_end, slice_spans);
        }

        if (pattern == nullptr) pattern = &token_pattern_for(context, job_language);
        tokenize_slice(*pattern, lua, slice, slice_spans, tokens);
        if (tokens.size() < kMinTokens) continue;

        const std::uint64_t offset = body.size();
        append_block(body, minhash_signature(context.minhash_seeds, tokens));
        TokenSignature signature;
        signature.name = e.name;
        signature.line = line;
        signature.end_line = end;
        signature.offset = offset;
        signature.length = 512;
        result.tokenSignatures.push_back(std::move(signature));
    }
    return std::nullopt;
}

}  // namespace tarnid
