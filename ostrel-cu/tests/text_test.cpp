// UTF-8 repair, lower-casing and trimming.
#include <gtest/gtest.h>

#include "text.h"

namespace {

// The expected outputs are built from this three-byte sequence, one copy for each ill-formed
// subpart, so the number of copies in a case shows how the repair splits that input.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Text, RepairsEachIllFormedSubpartWithOneReplacement) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain \u00e9\U0001F600", "plain \u00e9\U0001F600"},
        {"a\xff" "b", "a" + kReplacement + "b"},
        {"\xc0\xaf", kReplacement + kReplacement},          // overlong
        {"\xed\xa0\x80", kReplacement + kReplacement + kReplacement},  // a surrogate
        {"\xe2\x82", kReplacement},                          // cut short at the end
        {"\xe2\x82z", kReplacement + "z"},
        {"\xf4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},  // beyond U+10FFFF
        {"\xf0\x9f\x98", kReplacement},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ostrel::repairUTF8(c.in), c.out);
        // A string counts as valid exactly when repair leaves it unchanged, so one table of cases
        // checks both functions.
        EXPECT_EQ(ostrel::isValidUTF8(c.in), c.in == c.out);
    }
}

TEST(Text, LowerCasesBeyondASCII) {
    EXPECT_EQ(ostrel::lowercased("AXButton ÀÉÞ ĀŁŸ ΣΩ ДЖЁ 1-x"), "axbutton àéþ āłÿ σω джё 1-x");
    // Characters with no simple lower-case form come back unchanged.
    EXPECT_EQ(ostrel::lowercased("×ß"), "×ß");
    // Scripts and letters past the first few blocks, by the simple (one-to-one) mapping.
    EXPECT_EQ(ostrel::lowercased("Ά Ґ Ա Ａ İ Ǆ ǅ Ꭰ 𐐀 Ⅻ"), "ά ґ ա ａ i ǆ ǆ ꭰ 𐐨 ⅻ");
    // A byte that is not UTF-8 passes through lower-casing as it is, and the letter after it is
    // still lowered; lower-casing does not repair.
    EXPECT_EQ(ostrel::lowercased("a\xff" "B"), "a\xff" "b");
}

TEST(Text, TrimsHorizontalSpaceButNotLineBreaks) {
    EXPECT_EQ(ostrel::trimmedHorizontalSpace(" \t\u00a0\u3000Label\u2003 "), "Label");
    // Trimming stops at the first character that is not horizontal space, so a line break at
    // either end keeps the whole string.
    EXPECT_EQ(ostrel::trimmedHorizontalSpace("\nLabel\r\n"), "\nLabel\r\n");
    EXPECT_EQ(ostrel::trimmedHorizontalSpace(" a b "), "a b");
    // Input made only of horizontal space trims to the empty string.
    EXPECT_EQ(ostrel::trimmedHorizontalSpace(" \t "), "");
}

}  // namespace
