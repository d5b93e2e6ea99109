/*
 * Builds the regular expression that tokenizes a job language's text and keeps one compiled copy
 * per language in the analysis context. The pattern is the language's comment syntax, wrapped as
 * the named group "comment", followed by token alternatives that every language shares. Callers
 * get a reference to the cached TokenPattern, whose capture slots each search reuses.
 */
#include "clone/token_pattern.h"

#include <memory>

#include "analysis/context.h"
#include "tables.h"

namespace tarnid {

namespace {

constexpr std::string_view kSlashComments = R"(\/\/[^\r\n\u2028\u2029]*|\/\*[\s\S]*?(?:\*\/|$))";
constexpr std::string_view kHashComments = R"(\#[^\r\n]*)";
constexpr std::string_view kOcamlComments = R"(\(\*[\s\S]*?(?:\*\)|$))";
constexpr std::string_view kSemicolonComments = R"(;[^\r\n]*)";
constexpr std::string_view kMarkupComments = R"(<!--[\s\S]*?(?:-->|$))";
constexpr std::string_view kSqlComments = R"(--[^\r\n]*|\/\*[\s\S]*?(?:\*\/|$))";
constexpr std::string_view kLuaComments = R"(--[^\r\n]*)";
constexpr std::string_view kElmComments = R"(--[^\r\n]*|\{-[\s\S]*?(?:-\}|$))";
constexpr std::string_view kCssComments = R"(\/\*[\s\S]*?(?:\*\/|$))";
// A class that no character can match, so the comment group never matches and only tokens are
// produced.
constexpr std::string_view kNoComments = R"([^\s\S])";

constexpr std::string_view kTokens =
    R"([a-zA-Z_$]\w*|0[xXbBoO][\da-fA-F_]+|\d[\d_.]*(?:[eE][+-]?\d+)?[fFdDlLuU]?|)"
    R"("""(?:[^\\]|\\[\s\S])*?"""|'''(?:[^\\]|\\[\s\S])*?'''|"(?:[^"\\]|\\[\s\S])*"|)"
    R"('(?:[^'\\]|\\[\s\S])*'|\x60(?:[^\x60\\]|\\[\s\S])*\x60|[^\s\w])";
static_assert(kTokens.size() == 213);

}  // namespace

std::string_view comment_pattern_text(std::string_view job_language) {
    const Tables& t = tables();
    // The table lookups come first, so a language listed in either table takes that syntax even if
    // it is also named below.
    if (t.slashCommentLanguages.contains(job_language)) return kSlashComments;
    if (t.hashCommentLanguages.contains(job_language)) return kHashComments;
    if (job_language == "ocaml") return kOcamlComments;
    if (job_language == "elisp" || job_language == "ini") return kSemicolonComments;
    if (job_language == "html" || job_language == "xml" || job_language == "svg") return kMarkupComments;
    if (job_language == "sql") return kSqlComments;
    if (job_language == "lua") return kLuaComments;
    if (job_language == "elm") return kElmComments;
    if (job_language == "css") return kCssComments;
    return kNoComments;
}

std::string_view token_pattern_text() { return kTokens; }

std::string combined_pattern_text(std::string_view job_language) {
    const std::string_view comment = comment_pattern_text(job_language);
    std::string out;
    // The 16 extra bytes cover the 13 fixed characters "(?<comment>" and ")|".
    out.reserve(16 + comment.size() + kTokens.size());
    // The comment group comes before the tokens because the earlier alternative wins at a given
    // position: at "//" the comment matches rather than the one-character punctuation token.
    out += "(?<comment>";
    out += comment;
    out += ")|";
    out += kTokens;
    return out;
}

TokenPattern& token_pattern_for(AnalysisContext& context, std::string_view job_language) {
    std::string key(job_language);
    auto it = context.regexes.find(key);
    if (it == context.regexes.end()) {
        auto pattern = std::make_unique<TokenPattern>(
            TokenPattern{compile_js_regex(combined_pattern_text(job_language)), {}});
        // Each pattern is held through a unique_ptr, so its address stays fixed when the cache
        // grows, and returned references remain valid.
        it = context.regexes.emplace(std::move(key), std::move(pattern)).first;
    }
    return *it->second;
}

}  // namespace tarnid
