/*
 * Tests sniff_header, which reads header text with a given language and returns "objc", "cpp" or
 * that language unchanged. Each table of labelled cases runs through expect_verdicts, which always
 * passes "c". The cases cover markers that must start a line, objc winning over cpp, and blanking
 * of comments and literals before markers are sought. They also cover skipping the branch taken
 * under __cplusplus while tracking nested conditionals, and a read limit of 65,536 UTF-16 code
 * units counted over UTF-8 input.
 */
#include "lang/header_sniff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnid {
namespace {

// One input with its expected verdict; the label is printed when the case fails.
struct SniffCase {
    std::string label;
    std::string text;
    std::string expected;
};

void expect_verdicts(const std::vector<SniffCase>& cases) {
    // Every case gives "c" as the language kept when no marker is found.
    for (const auto& c : cases) EXPECT_EQ(sniff_header(c.text, "c"), c.expected) << c.label;
}

TEST(HeaderSniff, MarkersGiveTheVerdict) {
    // "@" markers count only at a line's start after blanks and as whole words; an objc marker
    // wins even after a cpp one. CR alone or CRLF both end a line.
    expect_verdicts({
        {"plain C", "#include <stdio.h>\nint add(int a, int b);\nstruct point { int x; };\n", "c"},
        {"empty", "", "c"},
        {"@interface", "@interface Foo : NSObject\n@end\n", "objc"},
        {"indented @property", "\t  @property int x;\n", "objc"},
        {"@ not at line start", "int x; @interface\n", "c"},
        {"@interfaces is another word", "@interfaces\n", "c"},
        {"objc beats cpp", "namespace util {\n}\n@implementation Foo\n", "objc"},
        {"named namespace", "namespace util {\n}\n", "cpp"},
        {"nested namespace name", "namespace a::b {\n", "cpp"},
        {"anonymous namespace", "namespace {\n", "cpp"},
        {"inline anonymous namespace", "inline namespace {\n", "cpp"},
        // A named inline namespace is no marker: only "namespace" may start the line then.
        {"inline named namespace", "inline namespace v1 {\n", "c"},
        {"template", "template <typename T>\nT id(T);\n", "cpp"},
        {"using namespace", "using namespace std;\n", "cpp"},
        {"class with body", "class Foo {\n};\n", "cpp"},
        {"class with base", "class Foo : public Bar\n", "cpp"},
        {"class forward declaration", "class Foo;\n", "c"},
        {"access label", "  public:\n", "cpp"},
        {"std:: anywhere", "int f(std::size_t n);\n", "cpp"},
        {"operator overload", "bool operator==(const A& o) const;\n", "cpp"},
        {"operator call", "T& operator [] (int i);\n", "cpp"},
        {"CRLF lines", "int x;\r\nnamespace a {\r\n}\r\n", "cpp"},
        {"lone CR starts a line", "int x;\rnamespace a {\r", "cpp"},
    });
}

TEST(HeaderSniff, CommentsAndLiteralsAreIgnored) {
    // Comments, strings and character literals are blanked before markers are sought. Block
    // comments are scrubbed first and become one space, which can pull later text onto an earlier
    // line.
    expect_verdicts({
        {"line comment", "// uses std::vector\nint x;\n", "c"},
        {"block comment", "/* @interface Foo\n namespace a {\n */\nint x;\n", "c"},
        {"string", "const char* s = \"std::vector<int>\";\n", "c"},
        {"string with escaped quote", "const char* s = \"a\\\" std::x\";\n", "c"},
        {"character literal", "char c = '{'; char d = 'std::x';\n", "c"},
        {"marker after a comment", "/* note */ namespace a {\n", "cpp"},
        // The block comment becomes one space, so "@interface" no longer starts its line.
        {"comment joins lines", "int x; /* a\n b */ @interface Foo\n", "c"},
        // ... and a directive after it moves up to the comment's first line.
        {"directive after multi-line comment",
         "/* a\n b */#ifdef __cplusplus\nclass A {};\n#endif\n", "c"},
        // Comments are scrubbed before strings: an opener inside a string hides what follows.
        {"comment opener in a string", "const char* s = \"/*\";\nnamespace a {\n/* */\n", "c"},
    });
}

TEST(HeaderSniff, CplusplusBranchesAreSkipped) {
    // "#ifdef __cplusplus" and "#if defined __cplusplus", with or without parentheses after a
    // blank, open a skipped block. It lasts until its own #else, #elif or #endif, counting nested
    // conditionals. Negated tests and "#if(" open ordinary blocks. The depth never drops below
    // zero, and directive lines are never scanned for markers.
    expect_verdicts({
        {"ifdef block", "#ifdef __cplusplus\nclass Foo {\n};\n#endif\n", "c"},
        {"extern C guard",
         "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void);\n#ifdef __cplusplus\n}\n#endif\n", "c"},
        {"indented directive", "  #  ifdef __cplusplus\nnamespace a {\n  # endif\n", "c"},
        {"if defined()", "#if defined(__cplusplus)\nclass Foo {};\n#endif\n", "c"},
        {"if defined without parens", "#if defined __cplusplus && X\nclass Foo {};\n#endif\n", "c"},
        {"objc marker inside", "#ifdef __cplusplus\n@interface A\n#endif\n", "c"},
        {"ifndef is ordinary", "#ifndef __cplusplus\nclass Foo {};\n#endif\n", "cpp"},
        {"if !defined is ordinary", "#if !defined(__cplusplus)\nclass Foo {};\n#endif\n", "cpp"},
        {"if( without a blank is ordinary", "#if(defined(__cplusplus))\nclass Foo {};\n#endif\n", "cpp"},
        {"else branch is read", "#ifdef __cplusplus\nint a;\n#else\nclass Foo {};\n#endif\n", "cpp"},
        {"elif branch is read", "#ifdef __cplusplus\nint a;\n#elif X\nnamespace a {\n#endif\n", "cpp"},
        {"after the block", "#ifdef __cplusplus\nint a;\n#endif\nnamespace a {\n", "cpp"},
        {"nested if keeps the block",
         "#ifdef __cplusplus\n#if X\nint a;\n#endif\nclass Foo {};\n#endif\n", "c"},
        {"nested else keeps the block",
         "#ifdef __cplusplus\n#if X\n#else\nclass Foo {};\n#endif\n#endif\n", "c"},
        {"nested cplusplus test changes nothing",
         "#ifdef __cplusplus\n#ifdef __cplusplus\n#endif\nclass Foo {};\n#endif\n", "c"},
        {"block inside an ordinary block",
         "#if X\n#ifdef __cplusplus\nclass Foo {};\n#endif\n#endif\n", "c"},
        {"ordinary block resumes after the inner endif",
         "#if X\n#ifdef __cplusplus\n#endif\nclass Foo {};\n#endif\n", "cpp"},
        // A stray #endif must not wrap the depth below zero.
        {"stray endif", "#endif\n#ifdef __cplusplus\nclass Foo {};\n#endif\n", "c"},
        {"directive lines are never retained", "#if HAS(std::vector)\n#elif std::x\n#endif\n", "c"},
        {"CRLF directives", "#ifdef __cplusplus\r\nclass Foo {};\r\n#endif\r\n", "c"},
    });
}

TEST(HeaderSniff, OnlyTheFirst65536CodeUnitsAreRead) {
    // The marker is 14 units: newline, "namespace", blank, "a", blank, "{".
    const std::string marker = "\nnamespace a {";
    // The marker's "{" is unit 65,536 (the last one read), then one past it.
    EXPECT_EQ(sniff_header(std::string(65'536 - marker.size(), ' ') + marker, "c"), "cpp");
    // One more space pushes "{" to unit 65,537, and the cut line "namespace a " no longer counts
    // as a marker.
    EXPECT_EQ(sniff_header(std::string(65'536 - marker.size() + 1, ' ') + marker, "c"), "c");
    // Two-byte characters count one unit each, so this 70,000-byte sample is read whole.
    std::string accented;
    // 35,000 two-byte characters are 70,000 bytes but 35,000 units; with the marker that is 35,014
    // units, within the limit.
    for (int i = 0; i < 35'000; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(sniff_header(accented + marker, "c"), "cpp");
    // Four-byte characters count two units: the marker starts past unit 65,536.
    std::string astral;
    // 32,768 four-byte characters are 65,536 units, so the marker's newline is unit 65,537.
    for (int i = 0; i < 32'768; ++i) astral += "\xF0\x9F\x98\x80";
    EXPECT_EQ(sniff_header(astral + marker, "c"), "c");
    // An astral character straddling the limit is left out whole, not refused.
    EXPECT_EQ(sniff_header(std::string(65'535, '\n') + "\xF0\x9F\x98\x80" + marker, "c"), "c");
    // The 14-unit marker line plus 65,521 newlines fill 65,535 units; the straddling character is
    // dropped without refusing the text, so the early marker still counts.
    EXPECT_EQ(sniff_header("namespace a {\n" + std::string(65'521, '\n') + "\xF0\x9F\x98\x80", "c"), "cpp");
}

TEST(HeaderSniff, AnyOtherVerdictKeepsTheGivenLanguage) {
    // With no marker the given language comes back unchanged even when it is not "c"; a cpp marker
    // still replaces it.
    EXPECT_EQ(sniff_header("int x;\n", "makefile"), "makefile");
    EXPECT_EQ(sniff_header("template<class T> T f();\n", "makefile"), "cpp");
}

}  // namespace
}  // namespace tarnid
