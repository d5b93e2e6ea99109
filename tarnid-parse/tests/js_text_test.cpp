/*
 * Tests the UTF-16 view of UTF-8 text. utf16_len counts code units. utf16_prefix cuts a prefix at
 * a unit limit without splitting a surrogate pair and returns a view of the input. The trim
 * functions and is_js_whitespace follow the JavaScript white-space set. Several lengths are chosen
 * around 64-character runs of ASCII, so the whole-block and straddling paths are both covered.
 */
#include "js/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnid {
namespace {

const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

TEST(JsText, Utf16Len) {
    struct Case {
        std::string text;
        std::uint64_t units;
    };
    // A character above U+FFFF counts as two units and any other character as one. 64 x, the grin
    // and 70 y give 64 + 2 + 70 = 136 units.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},                              // é
        {"\xE2\x82\xAC", 1},                          // €
        {kGrin, 2},
        {"a" + kGrin + "b", 4},
        {std::string(64, 'x'), 64},                   // one whole ASCII block
        {std::string(130, 'x') + "\xC3\xA9", 131},    // blocks, then a non-ASCII tail
        {std::string(64, 'x') + kGrin + std::string(70, 'y'), 136},
        {std::string(63, 'x') + "\xC3\xA9" + std::string(64, 'y'), 128},  // straddles a block
    };
    for (const Case& c : cases) EXPECT_EQ(utf16_len(c.text), c.units) << c.text;
}

TEST(JsText, Utf16PrefixCutsAroundSurrogatePairs) {
    const std::string text = "a" + kGrin + "b";
    struct Case {
        std::uint64_t limit;
        std::optional<std::string> prefix;
    };
    // Limit 2 falls between the two units of the grin, so no prefix exists and the result is
    // nullopt. Any limit from 4 up returns the whole text.
    const Case cases[] = {
        {0, ""}, {1, "a"}, {2, std::nullopt}, {3, "a" + kGrin}, {4, text}, {5, text}, {1000, text},
    };
    for (const Case& c : cases) {
        const auto got = utf16_prefix(text, c.limit);
        ASSERT_EQ(got.has_value(), c.prefix.has_value()) << "limit " << c.limit;
        if (got) {
            EXPECT_EQ(*got, *c.prefix) << "limit " << c.limit;
            EXPECT_EQ(got->data(), text.data());  // borrows from the text
        }
    }
}

TEST(JsText, Utf16PrefixPastAsciiBlocks) {
    const std::string ascii(100, 'x');
    EXPECT_EQ(utf16_prefix("hello", 3), std::optional<std::string_view>("hel"));
    EXPECT_EQ(utf16_prefix("abc\xC3\xA9", 3), std::optional<std::string_view>("abc"));
    EXPECT_EQ(utf16_prefix(ascii + kGrin, 100), std::optional<std::string_view>(ascii));
    // 100 x plus the grin is 102 units. Limit 101 would split the pair, so the result is nullopt.
    EXPECT_EQ(utf16_prefix(ascii + kGrin, 101), std::nullopt);
    EXPECT_EQ(utf16_prefix(ascii + kGrin + "z", 102), std::optional<std::string_view>(ascii + kGrin));

    std::string accents;
    for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";
    // Each é is two bytes and one unit, so 65 units take 130 bytes.
    EXPECT_EQ(utf16_prefix(accents, 65)->size(), 130u);
    EXPECT_EQ(utf16_prefix(accents, 70)->size(), 140u);
}

TEST(JsText, TrimsJavaScriptWhiteSpaceOnly) {
    const std::string nbsp = "\xC2\xA0", bom = "\xEF\xBB\xBF", ideo = "\xE3\x80\x80",
                      lsep = "\xE2\x80\xA8", nel = "\xC2\x85", zwsp = "\xE2\x80\x8B";
    struct Case {
        std::string text, start, end, both;
    };
    // Only the JavaScript set is stripped. nel and zwsp survive every trim. nbsp, bom, ideo and
    // lsep are removed from whichever end is trimmed.
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\r\n\v\f", "", "", ""},
        {nbsp + bom + "x" + ideo + lsep, "x" + ideo + lsep, nbsp + bom + "x", "x"},
        {nel + "x" + nel, nel + "x" + nel, nel + "x" + nel, nel + "x" + nel},
        {zwsp + " x " + zwsp, zwsp + " x " + zwsp, zwsp + " x " + zwsp, zwsp + " x " + zwsp},
        {" \xC3\xA9 ", "\xC3\xA9 ", " \xC3\xA9", "\xC3\xA9"},
        {"\xE2\x80\x8A" "a b" "\xE2\x80\x80", "a b\xE2\x80\x80", "\xE2\x80\x8A" "a b", "a b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(js_trim_start(c.text), c.start);
        EXPECT_EQ(js_trim_end(c.text), c.end);
        EXPECT_EQ(js_trim(c.text), c.both);
    }
}

TEST(JsText, WhiteSpaceSetHasExactly25CodePoints) {
    int count = 0;
    // Scanning every code point checks the whole set rather than samples.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) count += is_js_whitespace(cp);
    EXPECT_EQ(count, 25);
    EXPECT_FALSE(is_js_whitespace(0x85));
    EXPECT_FALSE(is_js_whitespace(0x200B));
    EXPECT_FALSE(is_js_whitespace(0x180E));
}

}  // namespace
}  // namespace tarnid
