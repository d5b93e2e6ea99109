#pragma once
// One-line summaries of declarations: the declaration's own line (its parameter list continued
// over following lines), cut before its body, with a member list for types. Lengths and cuts are
// in UTF-16 code units, as the controlling application measures them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "textutil/line_facts.h"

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

// The summaries of the declarations of one file. A summary depends only on the declaration line
// it is made from, the kind's way of reading it, and for a member list the last line scanned; the
// declarations that share those share one summary, so a line that holds thousands of them (a
// minified bundle) is read once, not once per declaration.
class SignatureMaker {
public:
    // `lines` must outlive the maker.
    explicit SignatureMaker(const std::vector<std::string_view>& lines) : lines_(lines) {}

    // The summary of a declaration of `kind` on 1-based `line` (to `end_line`).
    SignatureOutcome signature(std::string_view kind, std::uint32_t line, std::optional<std::uint32_t> end_line);

private:
    struct Key {
        std::size_t line;    // the declaration line
        std::size_t reading; // kPlain, kContinued, or kMembersFrom + the last member line
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    static constexpr std::size_t kPlain = 0;
    static constexpr std::size_t kContinued = 1;
    static constexpr std::size_t kMembersFrom = 2;

    SignatureOutcome make(std::size_t i, std::size_t reading);
    // The declaration line trimmed (and continued), cut before its body, without its trailing
    // opener: a view of the line, or of `joined` when continuation lines were appended.
    std::string_view head(std::size_t i, bool continued, std::string& joined);

    LineFacts lines_;
    std::unordered_map<Key, SignatureOutcome, KeyHash> made_;
};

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

}  // namespace tarnid
