/*
 * Tests list_identifiers, which returns a JSON array of distinct identifier words from a text. An
 * upper-case-initial pass runs first, then a lower-case pass whose pattern depends on the
 * language, each in text order. Names of 4 to 59 bytes are kept, repeats and words on the
 * language's stop list are skipped, and the result stops at 5,000 names. A reference built
 * directly from the word patterns and tables must equal the scanner on handwritten texts and
 * sample files.
 */
#include "identifiers/identifiers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "js/patterns.h"
#include "json/json_writer.h"
#include "tables.h"

namespace tarnid {
namespace {

// One labelled input with its language and the exact JSON expected.
struct IdentCase {
    std::string label;
    std::string language;
    std::string text;
    std::string expected;
};

void expect_lists(const std::vector<IdentCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(list_identifiers(c.text, c.language), c.expected) << c.label;
}

TEST(Identifiers, PatternsByLanguageFamily) {
    // Python and c use a snake-case lower pattern that drops camel words like getValue, while go
    // keeps them. Elisp lets dashes join a name. Language names compare case-sensitively, so
    // "Elisp" gets the general rules.
    expect_lists({
        {"upper-case pass first", "typescript", "const userName = fooBar(React);",
         R"(["React","userName","fooBar"])"},
        {"plain lower-case language", "python", "user_name = getValue(x)", R"(["user_name"])"},
        {"camel case outside the plain family", "go", "user_name = getValue(x)",
         R"(["user_name","getValue"])"},
        {"c is plain lower-case", "c", "int getValue(void); int my_var;", R"(["my_var"])"},
        {"dashes belong to elisp names", "elisp", "(defun my-parse-fn ())", R"(["defun","my-parse-fn"])"},
        {"dashes split other names", "rust", "(defun my-parse-fn ())", R"(["defun","parse"])"},
        {"elisp upper-case names", "elisp", "(Foo-Bar-baz abcd-)", R"(["Foo-Bar-baz","abcd"])"},
        {"languages compare case-sensitively", "Elisp", "(defun my-parse-fn ())", R"(["defun","parse"])"},
        {"two passes in text order", "go", "lowerOne UpperOne lowerTwo UpperTwo",
         R"(["UpperOne","UpperTwo","lowerOne","lowerTwo"])"},
        {"each name once", "go", "Alpha alphaB Alpha alphaB beta_x beta_x", R"(["Alpha","alphaB","beta_x"])"},
        // Word boundaries are ASCII: an accented letter is no word character.
        {"ascii word boundaries", "go", "\xC3\xA9" "abcd fooBar x_Abcd 9Wxyz", R"(["abcd","fooBar","x_Abcd"])"},
        {"digits and underscores inside", "go", "Data2_v1 data_2x", R"(["Data2_v1","data_2x"])"},
        {"empty text", "go", "", "[]"},
    });
}

TEST(Identifiers, StopListsByLanguage) {
    const std::string text = "Promise HashMap thenable then return function";
    // The script languages drop Promise, return and function; the general list also drops HashMap
    // and then. An unlisted name such as "TypeScript" uses the general list, while the empty and
    // unknown languages have none.
    expect_lists({
        {"script list", "typescript", text, R"(["HashMap","thenable","then"])"},
        {"script list for javascript", "javascript", text, R"(["HashMap","thenable","then"])"},
        {"script list for vue", "vue", text, R"(["HashMap","thenable","then"])"},
        {"script list for mdx", "mdx", text, R"(["HashMap","thenable","then"])"},
        {"general list", "go", text, R"(["thenable"])"},
        {"general list for elisp", "elisp", text, R"(["thenable"])"},
        {"general list for an unlisted language", "TypeScript", text, R"(["thenable"])"},
        {"no list for the empty language", "", text,
         R"(["Promise","HashMap","thenable","then","return","function"])"},
        {"no list for unknown", "unknown", text,
         R"(["Promise","HashMap","thenable","then","return","function"])"},
        {"comment markers", "go", "TODO FIXME Todo", R"(["Todo"])"},
    });
}

TEST(Identifiers, NamesOfFourTo59Bytes) {
    const std::string n59 = "A" + std::string(58, 'b');
    const std::string n60 = "A" + std::string(59, 'b');
    const std::string l59 = "a" + std::string(58, 'B');
    const std::string l60 = "a" + std::string(59, 'B');
    const std::string text = "foo URL Abcd abcd " + n59 + " " + n60 + " " + l59 + " " + l60;
    // "foo" and "URL" are under four bytes and the 60-byte names are over the limit. The upper
    // pass comes first, so the order is Abcd, n59, abcd, l59.
    EXPECT_EQ(list_identifiers(text, "go"), "[\"Abcd\",\"" + n59 + "\",\"abcd\",\"" + l59 + "\"]");
}

// "Name0000", "Name0001", ...: distinct upper-case-initial names.
std::string upper_names(int count) {
    std::string text;
    char buf[16];
    for (int i = 0; i < count; ++i) {
        // "Name%04d " is 9 characters plus the terminator, within the 16-byte buffer for every
        // count below 10,000.
        std::snprintf(buf, sizeof buf, "Name%04d ", i);
        text += buf;
    }
    return text;
}

std::vector<std::string> split_names(const std::string& json) {
    std::vector<std::string> names;
    // Assumes a flat array of unescaped names: pos starts past "[" and each step skips a name's
    // closing quote and the comma after it.
    std::size_t pos = 1;
    // Stops at "]", which is not a quote.
    while (pos < json.size() && json[pos] == '"') {
        const std::size_t close = json.find('"', pos + 1);
        names.push_back(json.substr(pos + 1, close - pos - 1));
        pos = close + 2;
    }
    return names;
}

TEST(Identifiers, AtMost5000Names) {
    // The cap stops the first pass: no lower-case name follows.
    const auto full = split_names(list_identifiers(upper_names(5'001) + "lower_name", "go"));
    ASSERT_EQ(full.size(), 5'000u);
    EXPECT_EQ(full.front(), "Name0000");
    EXPECT_EQ(full.back(), "Name4999");

    // The cap reached in the second pass stops it too.
    const auto mixed = split_names(list_identifiers(upper_names(4'999) + "first_lower second_lower", "go"));
    ASSERT_EQ(mixed.size(), 5'000u);
    EXPECT_EQ(mixed.back(), "first_lower");

    // Repeats and skipped words do not count towards the cap.
    const auto repeats = split_names(list_identifiers("Name0000 Name0000 Array " + upper_names(4'999) + "lower_name", "typescript"));
    ASSERT_EQ(repeats.size(), 5'000u);
    EXPECT_EQ(repeats.back(), "lower_name");
}

// The list as the word patterns themselves give it: the reference the scanner must equal.
std::string list_by_patterns(std::string_view text, std::string_view language) {
    const Tables& t = tables();
    // Only "typescript" takes the script stop list, which is enough for the four languages it is
    // called with.
    const StringSet& stop = language == "typescript" ? t.scriptIdentifierKeywords : t.identifierKeywords;
    // Languages in plainLowerLanguages use the snake pattern for the lower pass.
    const JsRegex& lower = t.plainLowerLanguages.contains(language) ? SNAKE_IDENT_RE() : LOWER_IDENT_RE();
    std::unordered_set<std::string_view> seen;
    json::Writer out;
    out.begin_array();
    // The whole text is scanned by the upper pattern, then again by the lower one.
    for (const JsRegex* re : {&UPPER_IDENT_RE(), &lower}) {
        for (const RegexSpan m : re->find_iter(text)) {
            const std::string_view w = m.in(text);
            // A word rejected for length is not marked seen; a stop word is marked seen before it
            // is skipped.
            if (w.size() < 4 || w.size() > 59 || !seen.insert(w).second || stop.contains(w)) continue;
            out.string(w);
        }
    }
    out.end_array();
    return out.take();
}

TEST(Identifiers, ScannerEqualsTheWordPatterns) {
    // Probes word edges: leading digits and underscores, non-ASCII neighbours, mixed CR and LF,
    // dashes and punctuation, and text ending without a newline.
    std::vector<std::string> texts = {
        "9abcd _abcd __Init__ abc_Def abc_def ABCdef aBcD x9yz",
        "\xC3\xA9" "abcde abcde\xC3\xA9 \xE2\x80\x94" "Wxyz\xE2\x80\x94 caf\xC3\xA9" "_name",
        "line_one\r\nLineTwo\rlineThree\n\tend_of_text",
        "a-b-cdef Abc-Defg foo.barBaz(qux_quux)[Index0]",
        "tail_without_newline",
    };
    for (const char* sample : {"sample.py", "sample.go", "Sample.java", "sample.c", "sample.tsx"}) {
        std::ifstream in(std::string(TARNID_TEST_DATA) + "/samples/" + sample, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        texts.push_back(all.str());
    }
    for (const std::string& text : texts) {
        // Python and c use the snake pattern, go the camel one, and typescript the script stop
        // list.
        for (const char* language : {"go", "python", "c", "typescript"}) {
            EXPECT_EQ(list_identifiers(text, language), list_by_patterns(text, language))
                << language << ": " << text.substr(0, 60);
        }
    }
}

}  // namespace
}  // namespace tarnid
