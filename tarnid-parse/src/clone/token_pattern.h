#pragma once
// The comment-and-token pattern of a job language: the comment syntax first (as the named group
// "comment"), then the nine token alternatives. Compiled once per job language and context.
#include <string>
#include <string_view>

#include "js/regex.h"

namespace tarnid {

struct AnalysisContext;

// The compiled pattern with capture slots that every search reuses.
struct TokenPattern {
    JsRegex regex;
    RegexCaptures slots;
};

// The comment syntax (JavaScript pattern text) of a job language; one that matches nothing when
// the language has no known comments.
std::string_view comment_pattern_text(std::string_view job_language);

// The token alternatives (JavaScript pattern text), shared by every language.
std::string_view token_pattern_text();

// "(?<comment>" + comment + ")|" + tokens.
std::string combined_pattern_text(std::string_view job_language);

// The context's cached pattern of the job language, compiled on first need.
TokenPattern& token_pattern_for(AnalysisContext& context, std::string_view job_language);

}  // namespace tarnid
