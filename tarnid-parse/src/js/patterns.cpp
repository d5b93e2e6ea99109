/*
 * Each built-in pattern lives in its own accessor holding a static compiled JsRegex, so a pattern
 * is compiled only when something first asks for it, and every caller after that shares the one
 * instance. Patterns built with compile_js_regex read "^" and "$" as the start and end of the
 * whole text they are given, so the line-head patterns here match only at position 0 of that text.
 * OBJC_MARKER_RE, PY_ALL_RE and the first six C++ markers are compiled multi-line, so their "^"
 * also matches after each line break. builtin_patterns gathers every accessor's result under a
 * printable name, which forces each compile in turn.
 */
#include "js/patterns.h"

// Function-local statics: compiled once, on first use; an initializer that throws leaves the
// cell empty and the next use compiles (and fails) again.

namespace tarnid {

const JsRegex& BLOCK_COMMENT_RE() {
    static const JsRegex re = compile_js_regex(R"re(\/\*[\s\S]*?\*\/)re");
    return re;
}

const JsRegex& LINE_COMMENT_RE() {
    static const JsRegex re = compile_js_regex(R"re(\/\/[^\n]*)re");
    return re;
}

// An escape is taken as a backslash-and-character pair, so "a\"b" matches as one string instead of
// ending at the escaped quote. A raw newline is excluded, so an unterminated string cannot run on
// to a quote on a later line.
const JsRegex& DQ_STRING_RE() {
    static const JsRegex re = compile_js_regex(R"re("(?:[^"\\\n]|\\.)*")re");
    return re;
}

const JsRegex& SQ_STRING_RE() {
    static const JsRegex re = compile_js_regex(R"re('(?:[^'\\\n]|\\.)*')re");
    return re;
}

// Only "if" is required after the hash, so "#ifdef X" and "#ifndef X" match as well as "#if X".
const JsRegex& PP_IF_ANY_RE() {
    static const JsRegex re = compile_js_regex(R"re(^#\s*if)re");
    return re;
}

// The whitespace required after "if" leaves only the plain form: "#if A" matches, but "#ifdef A"
// does not.
const JsRegex& PP_IF_RE() {
    static const JsRegex re = compile_js_regex(R"re(^#\s*if\s)re");
    return re;
}

const JsRegex& PP_IFDEF_CPLUSPLUS_RE() {
    static const JsRegex re = compile_js_regex(R"re(^#\s*ifdef\s+__cplusplus\b)re");
    return re;
}

// The parenthesis is optional, so both "defined(__cplusplus" and "defined __cplusplus" match.
const JsRegex& DEFINED_CPLUSPLUS_RE() {
    static const JsRegex re = compile_js_regex(R"re(\bdefined\s*\(?\s*__cplusplus)re");
    return re;
}

const JsRegex& NOT_DEFINED_RE() {
    static const JsRegex re = compile_js_regex(R"re(!\s*defined)re");
    return re;
}

// The \b after the keyword rejects longer words: on "#elifdef" the "if" branch matches, but no
// boundary falls between "f" and "d", so there is no match.
const JsRegex& PP_ELSE_RE() {
    static const JsRegex re = compile_js_regex(R"re(^#\s*el(?:se|if)\b)re");
    return re;
}

const JsRegex& PP_ENDIF_RE() {
    static const JsRegex re = compile_js_regex(R"re(^#\s*endif\b)re");
    return re;
}

const JsRegex& OBJC_MARKER_RE() {
    static const JsRegex re = compile_js_regex_multiline(R"re(^[ \t]*@(?:interface|implementation|protocol|property|end)\b)re");
    return re;
}

// The first letter plus {2,} means at least three characters, so "ab" is skipped and "abc" is
// taken.
const JsRegex& LOWER_IDENT_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b([a-z][a-zA-Z0-9_]{2,})\b)re");
    return re;
}

const JsRegex& UPPER_IDENT_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b([A-Z][a-zA-Z0-9_]*)\b)re");
    return re;
}

const JsRegex& SNAKE_IDENT_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b([a-z][a-z0-9_]{2,})\b)re");
    return re;
}

const JsRegex& LOWER_IDENT_DASH_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b([a-z][a-zA-Z0-9_-]{2,})\b)re");
    return re;
}

const JsRegex& UPPER_IDENT_DASH_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b([A-Z][a-zA-Z0-9_-]*)\b)re");
    return re;
}

// The capture stops at a quote, a closing parenthesis, whitespace or a semicolon, so '@import
// url("a.css");' captures a.css.
const JsRegex& CSS_IMPORT_RE() {
    static const JsRegex re = compile_js_regex(R"re(@import\s+(?:url\(\s*)?["']?([^"')\s;]+))re");
    return re;
}

const JsRegex& RUBY_REQUIRE_RE() {
    // Both require and require_relative match, with or without a parenthesis: "require_relative
    // 'lib/x'" captures lib/x. No \b precedes the word, unlike REQUIRE_CALL_RE.
    static const JsRegex re = compile_js_regex(R"re(require(?:_relative)?\s*\(?\s*["']([^"']+)["'])re");
    return re;
}

const JsRegex& PHP_USE_RE() {
    // The class [\w\\] keeps namespace separators, so "use App\Models\User;" captures
    // App\Models\User.
    static const JsRegex re = compile_js_regex(R"re(use\s+([\w\\]+))re");
    return re;
}

const JsRegex& TYPING_IMPORT_RE() {
    // The \b after the alternation rejects a longer module name such as "from typingx", while
    // typing_extensions is matched by its own branch.
    static const JsRegex re = compile_js_regex(R"re(^\s*from\s+(?:typing|typing_extensions)\b)re");
    return re;
}

const JsRegex& TYPE_ONLY_STATEMENT_RE() {
    static const JsRegex re = compile_js_regex(R"re(^(?:import|export)\s+type\b)re");
    return re;
}

const JsRegex& REQUIRE_CALL_RE() {
    static const JsRegex re = compile_js_regex(R"re(\brequire\s*\(?\s*["']([^"']+)["'])re");
    return re;
}

const JsRegex& EXPORT_TYPE_RE() {
    static const JsRegex re = compile_js_regex(R"re(^export\s+type\b)re");
    return re;
}

const JsRegex& TYPE_PREFIX_RE() {
    static const JsRegex re = compile_js_regex(R"re(^type\s)re");
    return re;
}

const JsRegex& MODULE_EXPORTS_RE() {
    // The capture holds the brace body up to the first "}", so "module.exports = { a, b: c }"
    // captures " a, b: c ". A nested object ends the capture early.
    static const JsRegex re = compile_js_regex(R"re(module\.exports\s*=\s*\{([^}]+)\})re");
    return re;
}

const JsRegex& EXPORT_KEY_SEPARATOR_RE() {
    static const JsRegex re = compile_js_regex(R"re(\s*[:=])re");
    return re;
}

const JsRegex& BARE_WORD_RE() {
    // Both anchors are required, so the whole text must be word characters: "foo_1" matches, while
    // "foo.bar" and an empty text do not.
    static const JsRegex re = compile_js_regex(R"re(^\w+$)re");
    return re;
}

const JsRegex& PY_ALL_RE() {
    // The body is taken lazily up to the first "]" or ")", whichever comes first, across lines:
    // '__all__ = ["a", "b"]' captures '"a", "b"'.
    static const JsRegex re = compile_js_regex_multiline(R"re(^__all__\s*=\s*[[(]([\s\S]*?)[\])])re");
    return re;
}

const JsRegex& QUOTED_NAME_RE() {
    static const JsRegex re = compile_js_regex(R"re(["']([^"']+)["'])re");
    return re;
}

const JsRegex& PUB_RE() {
    static const JsRegex re = compile_js_regex(R"re(^pub\b)re");
    return re;
}

const JsRegex& PRIVATE_WORD_RE() {
    static const JsRegex re = compile_js_regex(R"re(\bprivate\b)re");
    return re;
}

const JsRegex& PRIVATE_PROTECTED_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b(?:private|protected)\b)re");
    return re;
}

const JsRegex& RUBY_VISIBILITY_LINE_RE() {
    // The keyword must stand alone on its line apart from whitespace, so "private" matches but
    // "private def x" does not.
    static const JsRegex re = compile_js_regex(R"re(^\s*(?:private|protected)\s*$)re");
    return re;
}

const JsRegex& PRIVATE_DEF_RE() {
    static const JsRegex re = compile_js_regex(R"re(^private\s+def\b)re");
    return re;
}

const JsRegex& LOCAL_RE() {
    static const JsRegex re = compile_js_regex(R"re(^local\b)re");
    return re;
}

const JsRegex& C_STATIC_RE() {
    // Only these spellings with a single space match, so "static  inline" with two spaces does
    // not.
    static const JsRegex re = compile_js_regex(R"re(^(?:static|inline static|static inline)\b)re");
    return re;
}

const JsRegex& SOLIDITY_PUBLIC_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b(?:public|external)\b)re");
    return re;
}

const JsRegex& SOLIDITY_DECL_RE() {
    static const JsRegex re = compile_js_regex(R"re(\b(?:contract|event|struct|enum)\b)re");
    return re;
}

const JsRegex& BRACE_LIST_RE() {
    static const JsRegex re = compile_js_regex(R"re(\{([^}]+)\})re");
    return re;
}

const JsRegex& AS_ALIAS_RE() {
    static const JsRegex re = compile_js_regex(R"re(\s+as\s+)re");
    return re;
}

const JsRegex& MEMBER_LINE_RE() {
    // One to six leading whitespace characters, an optional readonly or pub (with an optional
    // restriction such as pub(crate)), then the captured name, an optional "?" and ":" or "(". "
    // pub(crate) count: u32" captures count, and "  name?: string" captures name.
    static const JsRegex re = compile_js_regex(R"re(^\s{1,6}(?:readonly\s+|pub(?:\([^)]*\))?\s+)?([A-Za-z_$][\w$]*)\??\s*[:(])re");
    return re;
}

const JsRegex& EXPORT_PREFIX_RE() {
    static const JsRegex re = compile_js_regex(R"re(^export\s+)re");
    return re;
}

const JsRegex& TRAILING_OPENER_RE() {
    static const JsRegex re = compile_js_regex(R"re(\s*[{:]\s*$)re");
    return re;
}

const JsRegex& HERITAGE_CLAUSE_RE() {
    // Everything from the first extends or implements to the end of the text is matched, so
    // replacing it with nothing leaves only the head before it.
    static const JsRegex re = compile_js_regex(R"re(\s+(?:extends|implements)\s+.*$)re");
    return re;
}

const JsRegex& DECORATOR_LINE_RE() {
    // Group 1 holds the marker that matched: "@" or "#[".
    static const JsRegex re = compile_js_regex(R"re(^\s*(@|#\[))re");
    return re;
}

const JsRegex& DOC_OPEN_RE() {
    static const JsRegex re = compile_js_regex(R"re(^\/\*\*?\s*)re");
    return re;
}

const JsRegex& DOC_CLOSE_RE() {
    static const JsRegex re = compile_js_regex(R"re(\*\/\s*$)re");
    return re;
}

const JsRegex& DOC_STAR_RE() {
    static const JsRegex re = compile_js_regex(R"re(^\*\s?)re");
    return re;
}

const JsRegex& ONE_LINE_DOC_RE() {
    static const JsRegex re = compile_js_regex(R"re(^\/\*\*?\s*(.*?)\s*\*\/$)re");
    return re;
}

const JsRegex& PY_DEF_LINE_RE() {
    static const JsRegex re = compile_js_regex(R"re(^\s*(def |class |async def ))re");
    return re;
}

const JsRegex& PY_DOCSTRING_RE() {
    // Group 1 is the triple-quote delimiter and group 2 is the rest of the text after it.
    static const JsRegex re = compile_js_regex(R"re(^("""|''')(.*))re");
    return re;
}

const JsRegex& WHITESPACE_RUN_RE() {
    static const JsRegex re = compile_js_regex(R"re(\s+)re");
    return re;
}

const JsRegex& PY_ANNOTATION_BASE_RE() {
    // An optional quote and one optional wrapper (Optional, Union, Type, ClassVar or Final, with
    // or without "typing.") are skipped before the captured name: "Optional[Foo]" gives Foo,
    // "typing.ClassVar['Bar']" gives Bar, and "int" gives int.
    static const JsRegex re = compile_js_regex(R"re(^["']?(?:(?:typing\.)?(?:Optional|Union|Type|ClassVar|Final)\[\s*["']?)?([A-Za-z_]\w*))re");
    return re;
}

const JsRegex& DOTTED_NAME_RE() {
    // At least one dotted part is required, so "a.b" matches and a lone "a" does not.
    static const JsRegex re = compile_js_regex(R"re(^[A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)+$)re");
    return re;
}

// All eight markers are built inside one initializer, so they are compiled together on first use
// and always in this order.
const std::vector<JsRegex>& CPP_MARKER_RES() {
    static const std::vector<JsRegex> list = [] {
        std::vector<JsRegex> v;
        v.reserve(8);
        // a template declaration
        v.push_back(compile_js_regex_multiline(
            R"re(^[ \t]*template[ \t]*<)re"));
        // a named namespace opening
        v.push_back(compile_js_regex_multiline(
            R"re(^[ \t]*namespace[ \t]+[\w:]*[ \t]*\{)re"));
        // an anonymous or inline namespace opening
        v.push_back(compile_js_regex_multiline(
            R"re(^[ \t]*(?:inline[ \t]+)?namespace[ \t]*\{)re"));
        // a using-namespace directive
        v.push_back(compile_js_regex_multiline(
            R"re(^[ \t]*using[ \t]+namespace[ \t]+\w)re"));
        // a class head with a body or base list
        v.push_back(compile_js_regex_multiline(
            R"re(^[ \t]*class[ \t]+\w[\w:<>, \t]*(?:\{|:[^:]))re"));
        // an access-specifier label
        v.push_back(compile_js_regex_multiline(
            R"re(^[ \t]*(?:public|private|protected)[ \t]*:)re"));
        // a use of the standard namespace
        v.push_back(compile_js_regex(
            R"re(\bstd::\w)re"));
        // an operator overload declaration
        v.push_back(compile_js_regex(
            R"re(\boperator[ \t]*(?:\+\+|--|->|\(\)|\[\]|[+\-*/%^&|~!=<>]=?)[ \t]*\()re"));
        // In the class-head marker, ":[^:]" lets "class A : public B" count while a "::" does not
        // start a base list. A declaration such as "class A;" does not match.
        return v;
    }();
    return list;
}

// Taking the address of each accessor's result compiles any pattern not yet compiled. The pointers
// stay valid for as long as the function-local statics live.
std::vector<BuiltinPattern> builtin_patterns() {
    std::vector<BuiltinPattern> all = {
        {"BLOCK_COMMENT_RE", &BLOCK_COMMENT_RE()},
        {"LINE_COMMENT_RE", &LINE_COMMENT_RE()},
        {"DQ_STRING_RE", &DQ_STRING_RE()},
        {"SQ_STRING_RE", &SQ_STRING_RE()},
        {"PP_IF_ANY_RE", &PP_IF_ANY_RE()},
        {"PP_IF_RE", &PP_IF_RE()},
        {"PP_IFDEF_CPLUSPLUS_RE", &PP_IFDEF_CPLUSPLUS_RE()},
        {"DEFINED_CPLUSPLUS_RE", &DEFINED_CPLUSPLUS_RE()},
        {"NOT_DEFINED_RE", &NOT_DEFINED_RE()},
        {"PP_ELSE_RE", &PP_ELSE_RE()},
        {"PP_ENDIF_RE", &PP_ENDIF_RE()},
        {"OBJC_MARKER_RE", &OBJC_MARKER_RE()},
        {"LOWER_IDENT_RE", &LOWER_IDENT_RE()},
        {"UPPER_IDENT_RE", &UPPER_IDENT_RE()},
        {"SNAKE_IDENT_RE", &SNAKE_IDENT_RE()},
        {"LOWER_IDENT_DASH_RE", &LOWER_IDENT_DASH_RE()},
        {"UPPER_IDENT_DASH_RE", &UPPER_IDENT_DASH_RE()},
        {"CSS_IMPORT_RE", &CSS_IMPORT_RE()},
        {"RUBY_REQUIRE_RE", &RUBY_REQUIRE_RE()},
        {"PHP_USE_RE", &PHP_USE_RE()},
        {"TYPING_IMPORT_RE", &TYPING_IMPORT_RE()},
        {"TYPE_ONLY_STATEMENT_RE", &TYPE_ONLY_STATEMENT_RE()},
        {"REQUIRE_CALL_RE", &REQUIRE_CALL_RE()},
        {"EXPORT_TYPE_RE", &EXPORT_TYPE_RE()},
        {"TYPE_PREFIX_RE", &TYPE_PREFIX_RE()},
        {"MODULE_EXPORTS_RE", &MODULE_EXPORTS_RE()},
        {"EXPORT_KEY_SEPARATOR_RE", &EXPORT_KEY_SEPARATOR_RE()},
        {"BARE_WORD_RE", &BARE_WORD_RE()},
        {"PY_ALL_RE", &PY_ALL_RE()},
        {"QUOTED_NAME_RE", &QUOTED_NAME_RE()},
        {"PUB_RE", &PUB_RE()},
        {"PRIVATE_WORD_RE", &PRIVATE_WORD_RE()},
        {"PRIVATE_PROTECTED_RE", &PRIVATE_PROTECTED_RE()},
        {"RUBY_VISIBILITY_LINE_RE", &RUBY_VISIBILITY_LINE_RE()},
        {"PRIVATE_DEF_RE", &PRIVATE_DEF_RE()},
        {"LOCAL_RE", &LOCAL_RE()},
        {"C_STATIC_RE", &C_STATIC_RE()},
        {"SOLIDITY_PUBLIC_RE", &SOLIDITY_PUBLIC_RE()},
        {"SOLIDITY_DECL_RE", &SOLIDITY_DECL_RE()},
        {"BRACE_LIST_RE", &BRACE_LIST_RE()},
        {"AS_ALIAS_RE", &AS_ALIAS_RE()},
        {"MEMBER_LINE_RE", &MEMBER_LINE_RE()},
        {"EXPORT_PREFIX_RE", &EXPORT_PREFIX_RE()},
        {"TRAILING_OPENER_RE", &TRAILING_OPENER_RE()},
        {"HERITAGE_CLAUSE_RE", &HERITAGE_CLAUSE_RE()},
        {"DECORATOR_LINE_RE", &DECORATOR_LINE_RE()},
        {"DOC_OPEN_RE", &DOC_OPEN_RE()},
        {"DOC_CLOSE_RE", &DOC_CLOSE_RE()},
        {"DOC_STAR_RE", &DOC_STAR_RE()},
        {"ONE_LINE_DOC_RE", &ONE_LINE_DOC_RE()},
        {"PY_DEF_LINE_RE", &PY_DEF_LINE_RE()},
        {"PY_DOCSTRING_RE", &PY_DOCSTRING_RE()},
        {"WHITESPACE_RUN_RE", &WHITESPACE_RUN_RE()},
        {"PY_ANNOTATION_BASE_RE", &PY_ANNOTATION_BASE_RE()},
        {"DOTTED_NAME_RE", &DOTTED_NAME_RE()},
    };
    // These eight names line up with the eight markers pushed in CPP_MARKER_RES, and the loop
    // below indexes this array by that list's size. Both must change together.
    static constexpr std::string_view kCppNames[8] = {
        "CPP_MARKER_RES[0]", "CPP_MARKER_RES[1]", "CPP_MARKER_RES[2]", "CPP_MARKER_RES[3]",
        "CPP_MARKER_RES[4]", "CPP_MARKER_RES[5]", "CPP_MARKER_RES[6]", "CPP_MARKER_RES[7]"};
    const auto& cpp = CPP_MARKER_RES();
    for (std::size_t i = 0; i < cpp.size(); ++i) all.push_back({kCppNames[i], &cpp[i]});
    return all;
}

}  // namespace tarnid
