/*
 * Checks the built-in regex table: its size, that names are unique and how many patterns are
 * multiline. It also checks that each accessor returns one cached object carrying its JavaScript
 * source. Sample matches, line-start behavior across CRLF and lone CR, and replace-all scrubbing
 * are tested against these patterns.
 */
#include "js/patterns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarnid {
namespace {

TEST(JsPatterns, AllBuiltInPatternsCompile) {
    const auto all = builtin_patterns();
    // 63 entries and 63 distinct names means no name repeats, and every entry must carry a
    // compiled regex.
    ASSERT_EQ(all.size(), 63u);
    std::set<std::string_view> names;
    std::size_t multiline = 0;
    for (const BuiltinPattern& p : all) {
        names.insert(p.name);
        ASSERT_NE(p.regex, nullptr) << p.name;
        multiline += p.regex->multiline();
    }
    EXPECT_EQ(names.size(), 63u);
    // OBJC_MARKER_RE, PY_ALL_RE and the first six C++ markers.
    EXPECT_EQ(multiline, 8u);
    ASSERT_EQ(CPP_MARKER_RES().size(), 8u);
    EXPECT_FALSE(CPP_MARKER_RES()[6].multiline());
}

TEST(JsPatterns, CellsAreFilledOnce) {
    // Each accessor returns a reference to one object built on first use, so two calls give the
    // same address.
    EXPECT_EQ(&BLOCK_COMMENT_RE(), &BLOCK_COMMENT_RE());
    EXPECT_EQ(&CPP_MARKER_RES(), &CPP_MARKER_RES());
    EXPECT_EQ(DQ_STRING_RE().js_pattern(), R"("(?:[^"\\\n]|\\.)*")");
    EXPECT_EQ(PY_ANNOTATION_BASE_RE().js_pattern(),
              R"(^["']?(?:(?:typing\.)?(?:Optional|Union|Type|ClassVar|Final)\[\s*["']?)?([A-Za-z_]\w*))");
}

// Group 1 when the pattern has one, else the whole match; nullopt when nothing matches.
std::optional<std::string> first_match(const JsRegex& re, const std::string& text) {
    const auto caps = re.captures(text);
    if (!caps) return std::nullopt;
    const auto& g = caps->size() > 1 ? (*caps)[1] : (*caps)[0];
    return g ? std::optional<std::string>(std::string(g->in(text))) : std::nullopt;
}

TEST(JsPatterns, SampleMatches) {
    struct Case {
        const JsRegex& (*re)();
        std::string text;
        std::optional<std::string> expected;
    };
    // A line comment keeps its carriage return because it stops only at a line feed. A
    // double-quoted string cannot span a newline. Member lines accept two or four spaces of indent
    // but not eight. A bare word must fill the text, so a trailing newline fails.
    const Case cases[] = {
        {BLOCK_COMMENT_RE, "a /* x\n * y */ b */", "/* x\n * y */"},
        {LINE_COMMENT_RE, "x // note\r\ny", "// note\r"},
        {DQ_STRING_RE, R"(f("a\"b", "c"))", R"("a\"b")"},
        {DQ_STRING_RE, "\"open\nclose\"", std::nullopt},
        {SQ_STRING_RE, R"(c = '\'';)", R"('\'')"},
        {PP_IFDEF_CPLUSPLUS_RE, "#  ifdef __cplusplus", "#  ifdef __cplusplus"},
        {PP_IFDEF_CPLUSPLUS_RE, "#ifdef __cplusplus_x", std::nullopt},
        {DEFINED_CPLUSPLUS_RE, "#if defined (__cplusplus)", "defined (__cplusplus"},
        {PP_ELSE_RE, "#elifdef X", std::nullopt},
        {LOWER_IDENT_RE, "\xC3\xA9" "abc", "abc"},
        {LOWER_IDENT_RE, "ab x1 fooBar", "fooBar"},
        {UPPER_IDENT_DASH_RE, "use My-Thing", "My-Thing"},
        {CSS_IMPORT_RE, "@import url( 'a/b.css' );", "a/b.css"},
        {RUBY_REQUIRE_RE, "require_relative \"lib/x\"", "lib/x"},
        {PHP_USE_RE, "use App\\Models\\User;", "App\\Models\\User"},
        {TYPING_IMPORT_RE, "  from typing_extensions import X", "  from typing_extensions"},
        {MODULE_EXPORTS_RE, "module.exports = { a, b: c }", " a, b: c "},
        {BARE_WORD_RE, "abc_1", "abc_1"},
        {BARE_WORD_RE, "abc\n", std::nullopt},
        {RUBY_VISIBILITY_LINE_RE, "  private  ", "  private  "},
        {C_STATIC_RE, "static inline int f()", "static"},
        {MEMBER_LINE_RE, "  pub(crate) name: String,", "name"},
        {MEMBER_LINE_RE, "    readonly $id?: number", "$id"},
        {MEMBER_LINE_RE, "        tooDeep: number", std::nullopt},
        {TRAILING_OPENER_RE, "class A extends B {  ", " {  "},
        {HERITAGE_CLAUSE_RE, "class A extends B<C> {", " extends B<C> {"},
        {DECORATOR_LINE_RE, "  #[derive(Debug)]", "#["},
        {ONE_LINE_DOC_RE, "/** Returns the x. */", "Returns the x."},
        {PY_DOCSTRING_RE, "'''Doc here", "'''"},
        {PY_ANNOTATION_BASE_RE, "typing.Optional[ 'Foo']", "Foo"},
        {DOTTED_NAME_RE, "a.$b.c_1", "a.$b.c_1"},
        {DOTTED_NAME_RE, "a.", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(first_match(c.re(), c.text), c.expected) << c.text;
}

TEST(JsPatterns, PyAllFindsLaterCrlfLine) {
    const std::string text = "import os\r\n\r\n__all__ = [\r\n  'a',\r\n  'b',\r\n]\r\n";
    // Being multiline, the pattern's line anchor matches after the earlier CRLF lines. Group 0
    // starts at __all__, and group 1 is the list body with its CRLFs.
    const auto caps = PY_ALL_RE().captures(text);
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ((*caps)[0]->start, text.find("__all__"));
    EXPECT_EQ((*caps)[1]->in(text), "\r\n  'a',\r\n  'b',\r\n");
    // Not at the start of a line: no match.
    EXPECT_FALSE(PY_ALL_RE().is_match("x = 1; __all__ = ['a']\r\n"));
    // A lone carriage return starts a line too.
    EXPECT_TRUE(PY_ALL_RE().is_match("x = 1\r__all__ = ('a',)"));
}

TEST(JsPatterns, CppMarkersPerLine) {
    // Each marker is tried alone. Index 6 is not multiline, and std:: inside mystd:: does not
    // count as a match.
    const auto& m = CPP_MARKER_RES();
    EXPECT_TRUE(m[0].is_match("int x;\r\n  template <typename T>"));
    EXPECT_TRUE(m[1].is_match("\nnamespace util::detail {"));
    EXPECT_TRUE(m[2].is_match("inline namespace {"));
    EXPECT_TRUE(m[3].is_match("using namespace std;"));
    EXPECT_TRUE(m[4].is_match("class Foo : public Bar"));
    EXPECT_FALSE(m[4].is_match("class Foo;"));
    EXPECT_TRUE(m[5].is_match("  public:"));
    EXPECT_FALSE(m[5].is_match("x public:"));
    EXPECT_TRUE(m[6].is_match("std::vector<int>"));
    EXPECT_FALSE(m[6].is_match("mystd::x"));
    EXPECT_TRUE(m[7].is_match("bool operator==(const A&)"));
    EXPECT_TRUE(m[7].is_match("T& operator [] (size_t)"));
    EXPECT_FALSE(m[7].is_match("operators(x)"));
    EXPECT_TRUE(OBJC_MARKER_RE().is_match("// x\n@interface Foo : NSObject"));
    EXPECT_FALSE(OBJC_MARKER_RE().is_match("x @interface"));
}

TEST(JsPatterns, ScrubbingReplacesEveryMatch) {
    const std::string src = "a /* one */ b /* two\nlines */ c // tail\n\"s \\\" t\" 'q'";
    // The two-line block comment becomes one space, which removes its line feed. The line comment
    // stops before its line feed, which survives, and each string becomes an empty pair of its own
    // quotes.
    std::string s = BLOCK_COMMENT_RE().replace_all(src, " ");
    s = LINE_COMMENT_RE().replace_all(s, " ");
    s = DQ_STRING_RE().replace_all(s, "\"\"");
    s = SQ_STRING_RE().replace_all(s, "''");
    EXPECT_EQ(s, "a   b   c  \n\"\" ''");
    // Spaces, the tab and the two-byte sequence fold into single spaces, while the three-byte
    // sequence is not whitespace to this pattern and stays.
    EXPECT_EQ(WHITESPACE_RUN_RE().replace_all(" a\t\xC2\xA0 b \xE2\x80\x8B ", " "),
              " a b \xE2\x80\x8B ");
}

}  // namespace
}  // namespace tarnid
