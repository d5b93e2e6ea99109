#include "utf8.h"

#include <gtest/gtest.h>

namespace tarnid {
namespace {

TEST(Utf8, ValidationAndLossyDecoding) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        bool valid;
        std::string lossy;
    };
    const std::vector<Case> cases = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xC3\xA9\xF0\x9F\x98\x80", true, "\xC3\xA9\xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a" + fffd + "b"},
        {"\xC3", false, fffd},                             // truncated at the end
        {"\xE2\x82", false, fffd},                         // one replacement for the valid prefix
        {"\xE2\x82" "x", false, fffd + "x"},
        {"\xED\xA0\x80", false, fffd + fffd + fffd},       // surrogate: each byte on its own
        {"\xC0\xAF", false, fffd + fffd},                  // overlong
        {"\xF0\x9F\x98", false, fffd},
        {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(decode_utf8_lossy(c.in), c.lossy) << c.in;
    }
}

}  // namespace
}  // namespace tarnid
