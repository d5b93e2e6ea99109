#pragma once
// The tool's built-in regular expressions, written in JavaScript syntax. Each accessor compiles
// its pattern at first use and hands out the same compiled pattern afterwards; a pattern whose
// compilation fails leaves its cell empty, so every later use fails again.
#include <string_view>
#include <vector>

#include "js/regex.h"

namespace tarnid {

// Header sniff of .h files.
const JsRegex& BLOCK_COMMENT_RE();
const JsRegex& LINE_COMMENT_RE();
const JsRegex& DQ_STRING_RE();
const JsRegex& SQ_STRING_RE();
const JsRegex& PP_IF_ANY_RE();
const JsRegex& PP_IF_RE();
const JsRegex& PP_IFDEF_CPLUSPLUS_RE();
const JsRegex& DEFINED_CPLUSPLUS_RE();
const JsRegex& NOT_DEFINED_RE();
const JsRegex& PP_ELSE_RE();
const JsRegex& PP_ENDIF_RE();
const JsRegex& OBJC_MARKER_RE();
// Eight C++ markers, tried in order: six multi-line line heads, then "std::" and operator
// overloads.
const std::vector<JsRegex>& CPP_MARKER_RES();

// Identifier lists (capture 1 is the identifier).
const JsRegex& LOWER_IDENT_RE();
const JsRegex& UPPER_IDENT_RE();
const JsRegex& SNAKE_IDENT_RE();
const JsRegex& LOWER_IDENT_DASH_RE();
const JsRegex& UPPER_IDENT_DASH_RE();

// Outline imports.
const JsRegex& CSS_IMPORT_RE();
const JsRegex& RUBY_REQUIRE_RE();
const JsRegex& PHP_USE_RE();
const JsRegex& TYPING_IMPORT_RE();
const JsRegex& TYPE_ONLY_STATEMENT_RE();
const JsRegex& REQUIRE_CALL_RE();

// Exports and visibility.
const JsRegex& EXPORT_TYPE_RE();
const JsRegex& TYPE_PREFIX_RE();
const JsRegex& MODULE_EXPORTS_RE();
const JsRegex& EXPORT_KEY_SEPARATOR_RE();
const JsRegex& BARE_WORD_RE();
const JsRegex& PY_ALL_RE();
const JsRegex& QUOTED_NAME_RE();
const JsRegex& PUB_RE();
const JsRegex& PRIVATE_WORD_RE();
const JsRegex& PRIVATE_PROTECTED_RE();
const JsRegex& RUBY_VISIBILITY_LINE_RE();
const JsRegex& PRIVATE_DEF_RE();
const JsRegex& LOCAL_RE();
const JsRegex& C_STATIC_RE();
const JsRegex& SOLIDITY_PUBLIC_RE();
const JsRegex& SOLIDITY_DECL_RE();

// Import clauses.
const JsRegex& BRACE_LIST_RE();
const JsRegex& AS_ALIAS_RE();

// Symbol records.
const JsRegex& MEMBER_LINE_RE();
const JsRegex& EXPORT_PREFIX_RE();
const JsRegex& TRAILING_OPENER_RE();
const JsRegex& HERITAGE_CLAUSE_RE();
const JsRegex& DECORATOR_LINE_RE();

// Doc summaries.
const JsRegex& DOC_OPEN_RE();
const JsRegex& DOC_CLOSE_RE();
const JsRegex& DOC_STAR_RE();
const JsRegex& ONE_LINE_DOC_RE();
const JsRegex& PY_DEF_LINE_RE();
const JsRegex& PY_DOCSTRING_RE();
const JsRegex& WHITESPACE_RUN_RE();

// Bindings and calls.
const JsRegex& PY_ANNOTATION_BASE_RE();
const JsRegex& DOTTED_NAME_RE();

// Every built-in pattern (55 cells and the eight C++ markers, named "CPP_MARKER_RES[i]"),
// compiling each that is not compiled yet. For tests and benchmarks.
struct BuiltinPattern {
    std::string_view name;
    const JsRegex* regex;
};
std::vector<BuiltinPattern> builtin_patterns();

}  // namespace tarnid
