#include "identifiers/identifiers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tarnid {
namespace {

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
    EXPECT_EQ(list_identifiers(text, "go"), "[\"Abcd\",\"" + n59 + "\",\"abcd\",\"" + l59 + "\"]");
}

// "Name0000", "Name0001", ...: distinct upper-case-initial names.
std::string upper_names(int count) {
    std::string text;
    char buf[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "Name%04d ", i);
        text += buf;
    }
    return text;
}

std::vector<std::string> split_names(const std::string& json) {
    std::vector<std::string> names;
    std::size_t pos = 1;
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

}  // namespace
}  // namespace tarnid
