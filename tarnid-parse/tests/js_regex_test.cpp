/*
 * Tests the JavaScript regex layer in two stages. translate_js_regex is checked for the exact
 * engine pattern text it emits. compile_js_regex and compile_js_regex_multiline are then checked
 * through the matches, captures, replacements and splits of the compiled JsRegex. Every span is a
 * byte offset into UTF-8 text, so a two-byte é pushes later offsets on by two. The helpers turn an
 * iterator into a vector and a thrown InternalFailure into its message, so each test compares
 * plain values.
 */
#include "js/regex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "panic.h"

namespace tarnid {
namespace {

using Span = std::optional<RegexSpan>;

// Wraps a start and end byte offset as an engaged Span, so expected results read as span(2, 4) and
// stand apart from std::nullopt, which means no match.
Span span(std::size_t s, std::size_t e) { return RegexSpan{s, e}; }

// Drains find_iter through range-for into a vector, so a whole run of matches can be compared with
// a single EXPECT_EQ.
std::vector<RegexSpan> all_matches(const JsRegex& re, std::string_view text) {
    std::vector<RegexSpan> out;
    for (RegexSpan m : re.find_iter(text)) out.push_back(m);
    return out;
}

// Returns the message of the InternalFailure that the compile throws, or an empty string when the
// pattern compiles. The compiled regex is discarded. Any other exception type is not caught and
// fails the test.
std::string compile_error(std::string_view js, bool multiline = false) {
    try {
        if (multiline) {
            compile_js_regex_multiline(js);
        } else {
            compile_js_regex(js);
        }
    } catch (const InternalFailure& f) {
        return f.what();
    }
    // Callers rely on the empty result to tell a successful compile from any failure message.
    return "";
}

TEST(JsRegexTranslate, ExactEngineText) {
    struct Case {
        const char* js;
        const char* engine;
    };
    const Case cases[] = {
        {R"(a.b)", R"(a[^\x{A}\x{D}\x{2028}\x{2029}]b)"},
        {R"([.])", R"([\x{2E}])"},
        {R"([\d])", R"([0-9])"},
        {R"(\w+)", R"([0-9A-Z_a-z]+)"},
        {R"(\D)", R"([^0-9])"},
        {R"([^[])", R"([^\x{5B}])"},
        {R"([a&&b])", R"([\x{26}ab])"},
        {R"(\bx\B)", R"(\bx\B)"},
        {R"([\b])", R"([\x{8}])"},
        {R"(\/)", R"(/)"},
        {R"(])", R"(\])"},
        {R"(a\)", R"(a\)"},
        {R"([\s\S])", R"([\x{0}-\x{10FFFF}])"},
        {R"([^\s\S])", R"([^\x{0}-\x{10FFFF}])"},
        {R"(\s)", R"([\x{9}-\x{D}\x{20}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])"},
        {R"((?<name>x)(?:y))", R"((?P<name>x)(?:y))"},
        {R"(\u{1F600}\u00e9\x41\t)", R"(\x{1F600}\x{E9}A\x{9})"},
        {R"(\{\$)", R"(\{\$)"},
        {R"(\cA[\cJ])", R"(\x{1}[\x{A}])"},
    };
    // The JavaScript pattern is streamed into the failure output so that a failing case names
    // itself.
    for (const Case& c : cases) EXPECT_EQ(translate_js_regex(c.js), c.engine) << c.js;
}

// What the translated patterns mean, checked by matching: the JavaScript reading of each form.
TEST(JsRegexTranslate, KeepsJavaScriptMeaning) {
    struct Case {
        const char* js;
        std::string text;
        Span expected;
    };
    // Each case runs one find from offset 0, and the spans are in bytes. In the \bb case the
    // two-byte é puts b at offset 2, and the span is (2, 3).
    const Case cases[] = {
        {R"([\d]+)", "ab12c", span(2, 4)},
        {R"([\d])", "\xD9\xA3", std::nullopt},          // Arabic-Indic digit is no \d
        {R"(\w)", "\xC3\xA9", std::nullopt},            // é is no \w
        {R"([^[]+)", "[[ab[", span(2, 4)},
        {R"([a&&b]+)", "x&&b", span(1, 4)},
        {R"([a~~b])", "~", span(0, 1)},
        {R"([\b])", "b\x08", span(1, 2)},               // backspace in a class
        {R"(\/\/)", "a//", span(1, 3)},
        {R"(a])", "a]", span(0, 2)},
        {R"([\]]+)", "x]]", span(1, 3)},
        {R"([+\-*/%^&|~!=<>]+)", "a^-~b", span(1, 4)},
        {R"([a-z_-]+)", "A-b_c", span(1, 5)},
        {R"([\d-z]+)", "a-z5", span(1, 4)},             // a set before "-" keeps the hyphen literal
        {R"(\s+)", "a\xC2\xA0\xE2\x80\xA8\xEF\xBB\xBF" "b", span(1, 9)},
        {R"(\s)", "\xC2\x85\xE2\x80\x8B", std::nullopt},  // U+0085 and U+200B are no white space
        {R"([^\s\w]+)", "ab+\xC3\xA9 ", span(2, 5)},
        {R"(.+)", "a\xC3\xA9\xE2\x80\xA8x", span(0, 3)},
        {R"(.)", "\r\n", std::nullopt},
        {R"([^a])", "\n", span(0, 1)},                  // negated classes include line feed
        {R"([\s\S]+)", "a\nb", span(0, 3)},
        {R"([^\s\S])", "anything\n", std::nullopt},
        {R"(\bb)", "\xC3\xA9" "b", span(2, 3)},         // ASCII boundary after a non-ASCII letter
        {R"(\Bb)", "ab", span(1, 2)},
        {R"(\u{1F600})", "x\xF0\x9F\x98\x80", span(1, 5)},
        {R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80", span(0, 4)},
        {R"(\x60[^\x60\\]*\x60)", "a`b`", span(1, 4)},
        {R"(\#[^\r\n]*)", "x #c\r\n", span(2, 4)},
        {R"(a{2,3})", "aaaa", span(0, 3)},
        {R"(a+?)", "aaa", span(0, 1)},
        {R"(^a$)", "a\n", std::nullopt},                // "$" is the very end only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile_js_regex(c.js).find(c.text), c.expected) << c.js << " on " << c.text;
    }
}

// The message must start with the fixed prefix around the JavaScript pattern and then carry the
// engine's text. Unbalanced classes, reversed ranges, back-references, look-around and \B inside a
// class are all refused at compile time.
TEST(JsRegexCompile, FailuresNameThePatternAndTheEngineError) {
    EXPECT_TRUE(compile_error("(").starts_with("regex ( does not compile: ")) << compile_error("(");
    EXPECT_TRUE(compile_error(R"(a\)").starts_with(R"(regex a\ does not compile: )"));
    EXPECT_NE(compile_error("[abc"), "");
    EXPECT_NE(compile_error("[z-a]"), "");
    EXPECT_NE(compile_error(R"((a)\1)"), "");    // no back-references
    EXPECT_NE(compile_error("(?=a)"), "");       // no look-around
    EXPECT_NE(compile_error(R"([\B])"), "");
    // Without multiline, a trailing $ compiles.
    EXPECT_EQ(compile_error(R"(a$)"), "");
    // In multiline mode even ^a$ is refused, and so is any pattern that spells \n. A $ inside a
    // class still compiles.
    EXPECT_TRUE(compile_error("^a$", true).starts_with("regex ^a$ does not compile: "));
    EXPECT_NE(compile_error(R"(^a\n)", true), "");
    EXPECT_NE(compile_error(R"(^[^\n]*)", true), "");
    EXPECT_EQ(compile_error(R"(^[\w$]+[^:]\s*.)", true), "");  // "$" in a class is a dollar sign
}

// find takes a start offset, but anchors and \b still look at the whole text. ^ does not match at
// offset 1 after 'a', and \b sees the 'a' before the start. Without multiline, ^ does not match
// after a newline, while $ matches only at the very end.
TEST(JsRegexSearch, PlainAnchorsSeeTheWholeText) {
    const JsRegex caret = compile_js_regex("^b");
    EXPECT_EQ(caret.find("ab", 1), std::nullopt);
    EXPECT_EQ(caret.find("b", 0), span(0, 1));
    EXPECT_EQ(caret.find("a\nb"), std::nullopt);
    EXPECT_EQ(compile_js_regex(R"(\bb)").find("ab", 1), std::nullopt);
    EXPECT_EQ(compile_js_regex(R"(\bb)").find("a b", 1), span(2, 3));
    EXPECT_EQ(compile_js_regex("a$").find("a\na"), span(2, 3));
    // A start offset beyond the text length gives no match rather than an error.
    EXPECT_EQ(compile_js_regex("x").find("x", 2), std::nullopt);  // start past the end
    // An empty text still has position 0, so x* matches there with an empty span.
    EXPECT_EQ(compile_js_regex("x*").find(""), span(0, 0));
}

TEST(JsRegexSearch, MultiLineCaretIsCrlfAware) {
    const JsRegex line_x = compile_js_regex_multiline("^x");
    // Starts of lines after \n, after \r\n and after a lone \r; never between \r and \n.
    EXPECT_EQ(all_matches(line_x, "x\nx\r\nx\rx"),
              (std::vector<RegexSpan>{{0, 1}, {2, 3}, {5, 6}, {7, 8}}));
    // In 'a\r\n' no line starts at the \r or the \n, so ^\s finds nothing. In 'a\r\r\n' the lone
    // first \r makes offset 2 a line start, giving span(2, 3).
    EXPECT_FALSE(compile_js_regex_multiline(R"(^\s)").find("a\r\n").has_value());
    EXPECT_EQ(compile_js_regex_multiline(R"(^\s)").find("a\r\r\n"), span(2, 3));
    // Captured text comes from the original, carriage returns intact.
    const JsRegex block = compile_js_regex_multiline(R"(^b([\s\S]*))");
    const std::string text = "a\rb\rc";
    // The capture [\s\S]* runs from after the b to the end of the text. It keeps the \r that acted
    // as a line break before c.
    const auto caps = block.captures(text);
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ((*caps)[1]->in(text), "\rc");
    // The whole match 'b\rc' is replaced, which leaves 'a\r' followed by B.
    EXPECT_EQ(block.replace_all(text, "B"), "a\rB");
}

TEST(JsRegexSearch, CapturesAndNamedGroups) {
    const JsRegex re = compile_js_regex(R"((?<comment>#.*)|(\w+)|(x)?-)");
    // The count includes group 0, so the three groups in the pattern give 4. The named group keeps
    // its position index 1.
    EXPECT_EQ(re.group_count(), 4u);
    EXPECT_EQ(re.group_index("comment"), std::optional<std::size_t>(1));
    EXPECT_EQ(re.group_index("none"), std::nullopt);

    const std::string text = "  abc # note";
    RegexCaptures slots;
    // From offset 0, the leftmost match starts at byte 2 with \w+ on 'abc'. Slots 0 and 2 hold (2,
    // 5), and the comment group stays empty.
    ASSERT_TRUE(re.captures_into(text, 0, slots));
    EXPECT_EQ(slots[0], span(2, 5));
    EXPECT_EQ(slots[1], std::nullopt);
    EXPECT_EQ(slots[2], span(2, 5));
    // From offset 5 the earliest match is '# note'. It fills slot 1 and clears slot 2, which the
    // previous call had set.
    ASSERT_TRUE(re.captures_into(text, 5, slots));  // the same slots, reused
    EXPECT_EQ(slots[1]->in(text), "# note");
    EXPECT_EQ(slots[2], std::nullopt);
    // When nothing matches, captures_into returns false.
    EXPECT_FALSE(re.captures_into("   ", 0, slots));
    // '-' matches the third alternative with the optional (x) absent. The match succeeds while
    // slot 3 is empty.
    EXPECT_EQ(re.captures("-")->at(3), std::nullopt);
}

TEST(JsRegexSearch, EmptyMatchesAdvanceByCodePoints) {
    const std::string text = "a\xC3\xA9" "b";  // a é b
    // The offsets 0, 1, 3 and 4 skip 2, which lies between the two bytes of é.
    EXPECT_EQ(all_matches(compile_js_regex("x*"), text),
              (std::vector<RegexSpan>{{0, 0}, {1, 1}, {3, 3}, {4, 4}}));
    // An empty match where the previous match ended is skipped.
    EXPECT_EQ(all_matches(compile_js_regex("a*"), "aab"), (std::vector<RegexSpan>{{0, 2}, {3, 3}}));
    // A position inside é is no position: "\B" holds nowhere in this text.
    EXPECT_FALSE(compile_js_regex(R"(\B)").find(text).has_value());
    // The empty pattern matches at offset 0 and at offset 2 around the two-byte é. The replacement
    // goes before and after it, never between its bytes.
    EXPECT_EQ(compile_js_regex("").replace_all("\xC3\xA9", "-"), "-\xC3\xA9-");
}

TEST(JsRegexSearch, ReplaceAndSplit) {
    const JsRegex ws = compile_js_regex(R"(\s+)");
    // Each run of blanks, including tab and newline, collapses to one space.
    EXPECT_EQ(ws.replace_all(" a \t b\n", " "), " a b ");
    EXPECT_EQ(ws.replace_first(" a  b", ""), "a  b");
    // 'ab' has no white space, so it comes back unchanged whatever the replacement says.
    EXPECT_EQ(ws.replace_all("ab", "$1\\0"), "ab");
    // $& is inserted as the two characters themselves, not as the matched text.
    EXPECT_EQ(compile_js_regex("o").replace_all("foo", "$&"), "f$&$&");  // literal replacement
    // split keeps the empty piece between adjacent separators and leaves the outer blanks that the
    // separator does not cover. An empty input gives one empty piece, and separators at both ends
    // give empty first and last pieces.
    EXPECT_EQ(compile_js_regex(R"(\s*,\s*)").split(" a , b,,c "),
              (std::vector<std::string_view>{" a", "b", "", "c "}));
    EXPECT_EQ(compile_js_regex(",").split(""), (std::vector<std::string_view>{""}));
    EXPECT_EQ(compile_js_regex(",").split(",a,"), (std::vector<std::string_view>{"", "a", ""}));
}

TEST(JsRegexSearch, IteratorIsResumable) {
    const JsRegex digits = compile_js_regex(R"(\d+)");
    JsMatchIter it = digits.find_iter("1 22 333");
    // next() keeps the position between calls and returns nullopt again after the matches run out.
    EXPECT_EQ(it.next(), span(0, 1));
    EXPECT_EQ(it.next(), span(2, 4));
    EXPECT_EQ(it.next(), span(5, 8));
    EXPECT_EQ(it.next(), std::nullopt);
    EXPECT_EQ(it.next(), std::nullopt);
}

}  // namespace
}  // namespace tarnid
