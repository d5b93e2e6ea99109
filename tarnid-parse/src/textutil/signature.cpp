/*
 * Builds one-line summaries of declarations from a file's lines and caches them. signature picks
 * the declaration line through declaration_line and chooses a reading: plain, continued over
 * following lines for functions and methods whose line leaves a parenthesis open, or a member list
 * for type-like kinds. It then looks the (line, reading) pair up in made_ before calling make.
 * make gets the text from head, which joins continuation lines and cuts with cut_before_body and
 * the trailing-opener pattern, and for member lists adds names from member_names. Every result
 * passes through CappedText, and a finish that yields no string is reported as a surrogate split.
 */
#include "textutil/signature.h"

#include <algorithm>
#include <array>
#include <functional>

#include "js/patterns.h"
#include "js/text.h"
#include "textutil/capped_text.h"

namespace tarnid {

namespace {

constexpr std::size_t kMaxContinuationLines = 8;
constexpr std::size_t kMemberScanLines = 60;

// Words that look like a member line ("if (", "return (") but are statements.
constexpr std::array<std::string_view, 10> kNotMembers = {"if",  "do",    "for",   "std",    "else",
                                                          "case", "while", "catch", "switch", "return"};

bool takes_continuation(std::string_view kind) { return kind == "function" || kind == "method"; }

// Only these kinds get a member list, and only when the declaration ends on a later line than it
// starts.
bool takes_member_list(std::string_view kind) { return kind == "type" || kind == "struct" || kind == "interface"; }

}  // namespace

// Only parentheses and brackets are counted, and a stray closer that drives a count negative still
// reads as depth 0. Example: in "f(a: {x: 1}) {" the first brace sits inside parentheses, so the
// one after ") " is the cut, giving "f(a: {x: 1})".
std::string_view cut_before_body(std::string_view text) {
    std::int64_t parens = 0;
    std::int64_t brackets = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        switch (text[k]) {
            case '(': ++parens; break;
            case ')': --parens; break;
            case '[': ++brackets; break;
            case ']': --brackets; break;
            case '{': {
                if (parens > 0 || brackets > 0) break;
                std::size_t before = k;
                while (before > 0 && text[before - 1] == ' ') --before;
                if (before > 0 && text[before - 1] == ':') {
                    // An object type annotation: pass over it to its matching "}".
                    std::size_t depth = 0;
                    // depth starts at 0 and the brace at k raises it to 1; parentheses inside the
                    // annotation are not tracked.
                    std::size_t m = k;
                    for (; m < text.size(); ++m) {
                        if (text[m] == '{') {
                            ++depth;
                        } else if (text[m] == '}' && --depth == 0) {
                            break;
                        }
                    }
                    if (m == text.size()) return text;
                    // Resuming at the closing brace lets the loop's increment step past it, so a
                    // later "{" (say after "= ") can still cut.
                    k = m;
                    break;
                }
                if (k == 0) return text;
                return js_trim_end(text.substr(0, k));
            }
            default: break;
        }
    }
    return text;
}

// Keywords are rejected before the duplicate check, and repeated names take no slot, so the cap
// counts distinct names only. A last past the vector's end is clamped by the loop bound, and first
// greater than last gives no names.
MemberNames member_names(const std::vector<std::string_view>& lines, std::size_t first, std::size_t last) {
    MemberNames out;
    const JsRegex& re = MEMBER_LINE_RE();
    RegexCaptures slots;
    for (std::size_t j = first; j <= last && j < lines.size(); ++j) {
        if (!re.captures_into(lines[j], 0, slots)) continue;
        if (slots.size() < 2 || !slots[1] || slots[1]->empty()) continue;
        const std::string_view name = slots[1]->in(lines[j]);
        if (std::find(kNotMembers.begin(), kNotMembers.end(), name) != kNotMembers.end()) continue;
        if (std::find(out.names.begin(), out.names.end(), name) != out.names.end()) continue;
        if (out.names.size() == kMaxMemberNames) {
            out.more = true;
            break;
        }
        out.names.push_back(name);
    }
    return out;
}

// Combines the line's hash with the reading in the common golden-ratio hash-combine form.
std::size_t SignatureMaker::KeyHash::operator()(const Key& k) const noexcept {
    const std::size_t h = std::hash<std::size_t>{}(k.line);
    return h ^ (k.reading + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// When continuing, the result views joined, so the caller keeps joined alive while using it, as
// make does. Example: "function f(a," has balance 1; the next line "  b) {" is trimmed and
// appended, giving "function f(a, b) {", which brings depth to 0 and stops; the cut then leaves
// "function f(a, b)".
std::string_view SignatureMaker::head(std::size_t i, bool continued, std::string& joined) {
    std::string_view text = js_trim(lines_[i]);
    if (continued) {
        // A parameter list left open continues on the following lines, each trimmed and joined
        // by one space; an empty line or the eighth appended line ends it.
        joined.assign(text);
        std::int64_t depth = lines_.paren_balance(i);
        std::size_t appended = 0;
        for (std::size_t j = i + 1; depth > 0 && j < lines_.size(); ++j) {
            // Checked on the untrimmed line, so only a line with no characters at all ends the
            // join.
            if (lines_[j].empty()) break;
            joined += ' ';
            joined += js_trim(lines_[j]);
            // The count is checked before the depth update, so the eighth appended line ends the
            // join whatever its balance.
            if (++appended == kMaxContinuationLines) break;
            depth += lines_.paren_balance(j);
        }
        text = joined;
    }
    text = cut_before_body(text);
    if (const std::optional<RegexSpan> m = TRAILING_OPENER_RE().find(text)) text = text.substr(0, m->start);
    return js_trim_end(text);
}

SignatureOutcome SignatureMaker::make(std::size_t i, std::size_t reading) {
    std::string joined;
    // A member reading stores its last scanned line as reading minus kMembersFrom. With no names
    // found it falls back to the plain reading, computed again here rather than taken from the
    // cache.
    if (reading >= kMembersFrom) {
        const MemberNames members = member_names(lines_.lines(), i + 1, reading - kMembersFrom);
        if (members.names.empty()) return make(i, kPlain);
        std::string without_export;
        std::string without_heritage;
        std::string_view declared = head(i, false, joined);
        declared = EXPORT_PREFIX_RE().remove_first(declared, without_export);
        declared = HERITAGE_CLAUSE_RE().remove_first(declared, without_heritage);
        CappedText text(kMemberSignatureMaxUnits);
        text.append(declared);
        text.append(" { ");
        for (std::size_t k = 0; k < members.names.size(); ++k) {
            if (k > 0) text.append(", ");
            text.append(members.names[k]);
        }
        if (members.more) text.append(", \u2026");
        text.append(" }");
        std::optional<std::string> capped = std::move(text).finish(kMemberSignatureKeepUnits, "\u2026}");
        if (!capped) return {std::nullopt, true};
        return {std::move(capped), false};
    }
    CappedText text(kSignatureMaxUnits);
    text.append(head(i, reading == kContinued, joined));
    std::optional<std::string> capped = std::move(text).finish(kSignatureKeepUnits, "...");
    if (!capped) return {std::nullopt, true};
    if (capped->empty()) return {};
    return {std::move(capped), false};
}

// An end_line of 0 maps to index 0 rather than wrapping. Example for a type at i = 10 ending at
// index 200 in a 1000-line file: last = min(70, 200, 999) = 70, so reading = 72 and member_names
// scans indexes 11 to 70. Each result is stored under its key, so later declarations with the same
// key reuse it.
SignatureOutcome SignatureMaker::signature(std::string_view kind, std::uint32_t line,
                                           std::optional<std::uint32_t> end_line) {
    if (line == 0) return {};  // no line before the first; outlines never make one
    std::optional<std::size_t> end_index;
    if (end_line) end_index = *end_line == 0 ? 0 : std::size_t{*end_line} - 1;
    const std::size_t i = declaration_line(lines_, std::size_t{line} - 1, end_index);
    if (i >= lines_.size() || lines_[i].empty()) return {};

    // A function whose line leaves no parenthesis open reads it as every other kind does.
    std::size_t reading = kPlain;
    if (takes_continuation(kind) && lines_.paren_balance(i) > 0) reading = kContinued;
    if (takes_member_list(kind) && end_index && *end_index > i) {
        reading = kMembersFrom + std::min({i + kMemberScanLines, *end_index, lines_.size() - 1});
    }
    const Key key{i, reading};
    if (const auto found = made_.find(key); found != made_.end()) return found->second;
    return made_.emplace(key, make(i, reading)).first->second;
}

}  // namespace tarnid
