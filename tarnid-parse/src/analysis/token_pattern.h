#pragma once
// The comment-and-token pattern of a job language: the comment syntax first (as the named group
// "comment"), then the nine token alternatives. Compiled once per job language and context.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "js/regex.h"

namespace tarnid {

struct AnalysisContext;

// A language's comment pattern (JavaScript syntax) and the fixed texts its alternatives open
// with. Each alternative matches wherever its opener stands (the rest may run to the end of the
// searched text), so a match is a comment exactly when it starts with an opener.
struct CommentSyntax {
    std::string_view pattern;
    std::array<std::string_view, 2> openers;  // unused ones empty
};

const CommentSyntax& comment_syntax(std::string_view job_language);

// The token alternatives (JavaScript syntax), shared by every language.
std::string_view token_pattern_text();

// "(?<comment>" + comment pattern + ")|" + token alternatives.
std::string combined_pattern_text(std::string_view job_language);

// Every code point that is not white space starts a match of the combined pattern (identifier,
// number, quote or any other character), and no match starts on white space. So the search from
// a position finds its match at the first non-white-space code point, and the cached form is the
// combined pattern anchored there: one forward scan instead of a search and a backward scan.
std::string anchored_pattern_text(std::string_view job_language);

struct TokenPattern {
    JsRegex regex;  // anchored_pattern_text
    const CommentSyntax* comments = nullptr;

    // Whether the group "comment" takes part in a match that starts at `at`. The comment
    // alternative comes first, so it wins wherever it can match; telling it by its opener spares
    // the engine's (much slower) capture search.
    bool is_comment_at(std::string_view text, std::size_t at) const noexcept {
        for (const std::string_view opener : comments->openers) {
            if (!opener.empty() && text.substr(at).starts_with(opener)) return true;
        }
        return false;
    }
};

// The context's cached pattern of the job language's comment syntax, compiled on first need.
TokenPattern& token_pattern_for(AnalysisContext& context, std::string_view job_language);

}  // namespace tarnid
