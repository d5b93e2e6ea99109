/*
 * Picks each job language's comment syntax, first from the shared tables and then from fixed
 * language names. It builds a JavaScript-syntax pattern that puts that comment alternative, as
 * group "comment", ahead of the shared token alternatives, and anchors it. token_pattern_for
 * compiles the anchored text once per comment syntax and keeps it in the context's regex map,
 * keyed by the syntax's address. Languages that share a syntax therefore share one compiled
 * pattern.
 */
#include "analysis/token_pattern.h"

#include <memory>

#include "analysis/context.h"
#include "tables.h"

namespace tarnid {

namespace {

// Block alternatives end at their closer or at the end of the text ($). An unclosed comment still
// matches through to the end and is recognised by its opener.
const CommentSyntax kSlashComments{R"(\/\/[^\r\n\u2028\u2029]*|\/\*[\s\S]*?(?:\*\/|$))", {"//", "/*"}};
const CommentSyntax kHashComments{R"(\#[^\r\n]*)", {"#", ""}};
const CommentSyntax kOcamlComments{R"(\(\*[\s\S]*?(?:\*\)|$))", {"(*", ""}};
const CommentSyntax kSemicolonComments{R"(;[^\r\n]*)", {";", ""}};
const CommentSyntax kMarkupComments{R"(<!--[\s\S]*?(?:-->|$))", {"<!--", ""}};
const CommentSyntax kSqlComments{R"(--[^\r\n]*|\/\*[\s\S]*?(?:\*\/|$))", {"--", "/*"}};
const CommentSyntax kLuaComments{R"(--[^\r\n]*)", {"--", ""}};
const CommentSyntax kElmComments{R"(--[^\r\n]*|\{-[\s\S]*?(?:-\}|$))", {"--", "{-"}};
const CommentSyntax kCssComments{R"(\/\*[\s\S]*?(?:\*\/|$))", {"/*", ""}};
// [^\s\S] matches no character, so the comment group never takes part, and with both openers empty
// is_comment_at is false everywhere.
const CommentSyntax kNoComments{R"([^\s\S])", {"", ""}};

constexpr std::string_view kTokens =
    R"([a-zA-Z_$]\w*|0[xXbBoO][\da-fA-F_]+|\d[\d_.]*(?:[eE][+-]?\d+)?[fFdDlLuU]?|)"
    R"("""(?:[^\\]|\\[\s\S])*?"""|'''(?:[^\\]|\\[\s\S])*?'''|"(?:[^"\\]|\\[\s\S])*"|)"
    R"('(?:[^'\\]|\\[\s\S])*'|\x60(?:[^\x60\\]|\\[\s\S])*\x60|[^\s\w])";
// Pins the token text's length, so an edit to kTokens must update this count as well.
static_assert(kTokens.size() == 213);

}  // namespace

const CommentSyntax& comment_syntax(std::string_view job_language) {
    const Tables& t = tables();
    // The table lookups come first, so a language listed in a table gets that table's syntax even
    // if its name appears in a check below.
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
    const std::string_view comment = comment_syntax(job_language).pattern;
    std::string out;
    // The 16 extra bytes cover the fixed wrapper: "(?<comment>" is 11 characters and ")|" is 2, 13
    // in all.
    out.reserve(16 + comment.size() + kTokens.size());
    out += "(?<comment>";
    out += comment;
    out += ")|";
    out += kTokens;
    return out;
}

std::string anchored_pattern_text(std::string_view job_language) {
    return "^(?:" + combined_pattern_text(job_language) + ")";
}

TokenPattern& token_pattern_for(AnalysisContext& context, std::string_view job_language) {
    const CommentSyntax* syntax = &comment_syntax(job_language);
    // The pattern text depends only on the comment syntax, and each syntax is one of this file's
    // static constants, so its address is a fixed key.
    auto it = context.regexes.find(syntax);
    if (it == context.regexes.end()) {
        auto pattern =
            std::make_unique<TokenPattern>(TokenPattern{compile_js_regex(anchored_pattern_text(job_language)), syntax});
        it = context.regexes.emplace(syntax, std::move(pattern)).first;
    }
    return *it->second;
}

}  // namespace tarnid
