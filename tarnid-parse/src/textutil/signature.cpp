#include "textutil/signature.h"

#include <algorithm>
#include <array>

#include "js/patterns.h"
#include "js/text.h"
#include "textutil/outline_helpers.h"

namespace tarnid {

namespace {

constexpr std::size_t kMaxContinuationLines = 8;
constexpr std::size_t kMemberScanLines = 60;

// Words that look like a member line ("if (", "return (") but are statements.
constexpr std::array<std::string_view, 10> kNotMembers = {"if",  "do",    "for",   "std",    "else",
                                                          "case", "while", "catch", "switch", "return"};

std::int64_t paren_balance(std::string_view text) {
    std::int64_t depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        else if (c == ')') --depth;
    }
    return depth;
}

// A parameter list left open continues on the following lines, each trimmed and joined by one
// space; an empty line or the eighth appended line ends it.
void append_continuation(const std::vector<std::string_view>& lines, std::size_t i, std::string& text) {
    std::int64_t depth = paren_balance(text);
    std::size_t appended = 0;
    for (std::size_t j = i + 1; depth > 0 && j < lines.size(); ++j) {
        if (lines[j].empty()) break;
        text += ' ';
        text += js_trim(lines[j]);
        if (++appended == kMaxContinuationLines) break;
        depth += paren_balance(lines[j]);
    }
}

bool takes_continuation(std::string_view kind) { return kind == "function" || kind == "method"; }

bool takes_member_list(std::string_view kind) { return kind == "type" || kind == "struct" || kind == "interface"; }

void erase_first_match(std::string& text, const JsRegex& re) {
    if (const std::optional<RegexSpan> m = re.find(text)) text.erase(m->start, m->size());
}

}  // namespace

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
                    std::size_t m = k;
                    for (; m < text.size(); ++m) {
                        if (text[m] == '{') {
                            ++depth;
                        } else if (text[m] == '}' && --depth == 0) {
                            break;
                        }
                    }
                    if (m == text.size()) return text;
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

bool cap_units(std::string& text, std::uint64_t max_units, std::uint64_t keep_units, std::string_view marker) {
    if (utf16_len(text) <= max_units) return true;
    const std::optional<std::string_view> kept = utf16_prefix(text, keep_units);
    if (!kept) return false;
    text.resize(kept->size());
    text += marker;
    return true;
}

SignatureOutcome declaration_signature(const std::vector<std::string_view>& lines, std::string_view kind,
                                       std::uint32_t line, std::optional<std::uint32_t> end_line) {
    if (line == 0) return {};  // no line before the first; outlines never make one
    std::optional<std::size_t> end_index;
    if (end_line) end_index = *end_line == 0 ? 0 : std::size_t{*end_line} - 1;
    const std::size_t i = declaration_line(lines, std::size_t{line} - 1, end_index);
    if (i >= lines.size() || lines[i].empty()) return {};

    std::string text(js_trim(lines[i]));
    if (takes_continuation(kind) && !text.empty()) append_continuation(lines, i, text);
    text.resize(cut_before_body(text).size());
    if (const std::optional<RegexSpan> m = TRAILING_OPENER_RE().find(text)) text.resize(m->start);
    text.resize(js_trim_end(text).size());

    if (takes_member_list(kind) && end_index && *end_index > i) {
        const std::size_t last = std::min({i + kMemberScanLines, *end_index, lines.size() - 1});
        const MemberNames members = member_names(lines, i + 1, last);
        if (!members.names.empty()) {
            erase_first_match(text, EXPORT_PREFIX_RE());
            erase_first_match(text, HERITAGE_CLAUSE_RE());
            text += " { ";
            for (std::size_t k = 0; k < members.names.size(); ++k) {
                if (k > 0) text += ", ";
                text += members.names[k];
            }
            if (members.more) text += ", \u2026";
            text += " }";
            if (!cap_units(text, kMemberSignatureMaxUnits, kMemberSignatureKeepUnits, "\u2026}")) {
                return {std::nullopt, true};
            }
            return {std::move(text), false};
        }
    }

    if (!cap_units(text, kSignatureMaxUnits, kSignatureKeepUnits, "...")) return {std::nullopt, true};
    if (text.empty()) return {};
    return {std::move(text), false};
}

}  // namespace tarnid
