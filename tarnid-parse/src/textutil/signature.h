#pragma once
// One-line summaries of declarations: the declaration's own line (its parameter list continued
// over following lines), cut before its body, with a member list for types. Lengths and cuts are
// in UTF-16 code units, as the controlling application measures them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnid {

// A summary, no summary, or a cut that would split a surrogate pair (which declines the job).
struct SignatureOutcome {
    std::optional<std::string> text;
    bool splits_surrogate = false;
};

inline constexpr std::uint64_t kSignatureMaxUnits = 120;
inline constexpr std::uint64_t kSignatureKeepUnits = 117;
inline constexpr std::uint64_t kMemberSignatureMaxUnits = 140;
inline constexpr std::uint64_t kMemberSignatureKeepUnits = 137;
inline constexpr std::size_t kMaxMemberNames = 8;

// The summary of a declaration of `kind` on 1-based `line` (to `end_line`) of `lines`.
SignatureOutcome declaration_signature(const std::vector<std::string_view>& lines, std::string_view kind,
                                       std::uint32_t line, std::optional<std::uint32_t> end_line);

// The text before the first "{" at parenthesis and bracket depth 0 or below that does not follow
// a ":" (a "{" after ":" opens a type and is passed over whole), end-trimmed; the whole text when
// there is no such "{", when it is the first character, or when a type's braces never close.
std::string_view cut_before_body(std::string_view text);

// Member names of lines[first..=last] (indented fields and methods), distinct, at most eight;
// `more` when a ninth distinct name was met.
struct MemberNames {
    std::vector<std::string_view> names;  // views into the lines
    bool more = false;
};
MemberNames member_names(const std::vector<std::string_view>& lines, std::size_t first, std::size_t last);

// Keeps `text` when it is at most `max_units` long; otherwise replaces it by its first
// `keep_units` code units and `marker`. False when that cut would split a surrogate pair.
bool cap_units(std::string& text, std::uint64_t max_units, std::uint64_t keep_units, std::string_view marker);

}  // namespace tarnid
