#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "json/json_writer.h"

namespace tarnid::json {
namespace {

std::string encoded(std::string_view s) {
    std::string out;
    append_string(out, s);
    return out;
}

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControls) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01", R"("\u0001")"},
        {"\x0b\x0e\x1a\x1f", R"("\u000b\u000e\u001a\u001f")"},
        // nothing else: the solidus, DEL and every non-ASCII character stay as they are
        {"/ \x7f é ✓ 😀 \u2028", "\"/ \x7f é ✓ 😀 \u2028\""},
        {"src/a \"b\"\\\tc\x01.ts", R"("src/a \"b\"\\\tc\u0001.ts")"},
    };
    for (const Case& c : cases) EXPECT_EQ(encoded(c.in), c.out);
}

TEST(JsonWriter, WritesUnsignedDecimal) {
    std::string out;
    append_u64(out, 0);
    out += ' ';
    append_u64(out, 7);
    out += ' ';
    append_u64(out, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(out, "0 7 18446744073709551615");
}

TEST(JsonWriter, PlacesSeparatorsInNestedValues) {
    Writer w;
    w.begin_object();
    w.key("id");
    w.u64(7);
    w.key("ok");
    w.boolean(false);
    w.key("declined");
    w.boolean(true);
    w.key("error");
    w.string("the file could not be read");
    w.end_object();
    // the declined head of job 7: exactly 72 bytes
    EXPECT_EQ(w.text(), R"({"id":7,"ok":false,"declined":true,"error":"the file could not be read"})");
    EXPECT_EQ(w.text().size(), 72u);

    Writer t;
    t.begin_array();
    t.begin_array();
    t.string("f");
    t.u64(1);
    t.null();
    t.string_or_null(std::nullopt);
    t.string_or_null(std::string_view("q"));
    t.end_array();
    t.begin_array();
    t.end_array();
    t.begin_object();
    t.key("a");
    t.begin_array();
    t.end_array();
    t.key("b");
    t.begin_object();
    t.end_object();
    t.end_object();
    t.u64(2);
    t.end_array();
    EXPECT_EQ(t.take(), R"([["f",1,null,null,"q"],[],{"a":[],"b":{}},2])");
}

TEST(JsonWriter, EscapesKeysLikeStrings) {
    Writer w;
    w.begin_object();
    w.key("a\"\n");
    w.boolean(true);
    w.end_object();
    EXPECT_EQ(w.text(), R"({"a\"\n":true})");
}

// Short texts are written once; a text past the first pass's limit is counted and written again
// into a buffer of its size. Either way the text is the one a growing writer makes, for every
// escape and every number of digits, wherever the limit falls.
TEST(JsonWriter, WritesShortAndLongTextsAlike) {
    const std::string strings[] = {
        "", "plain", "a\"b\\c", "\b\t\n\f\r", std::string("\0\x01\x1f", 3), "\x7f/\xC3\xA9\xF0\x9F\x98\x80",
        std::string(300, '"'),
    };
    const std::uint64_t numbers[] = {0, 9, 10, 99, 100, 4294967295u, 10000000000000000000u,
                                     std::numeric_limits<std::uint64_t>::max()};
    struct Case {
        std::size_t rounds;  // of about 1.9 KB each
        std::string alone;   // one more string, written first
    };
    std::vector<Case> cases = {
        {1, ""},
        {300, ""},                                // one pass
        {1000, ""},                               // past the limit
        {1, std::string(200000, 'x')},            // fits, though six bytes a byte would not
        {1, std::string(FirstPass::kLimit, 'x')},  // past the limit by itself
        {1, std::string(200000, '\x01')},         // escapes past the limit
    };
    // The limit falls on other writes of a round as the start moves.
    for (std::size_t pad = 0; pad < 60; pad += 7) cases.push_back({557, std::string(pad, 'p')});
    for (const Case& c : cases) {
        const auto write = [&](auto& w) {
            w.begin_array();
            w.string(c.alone);
            for (std::size_t r = 0; r < c.rounds; ++r) {
                w.begin_object();
                for (const std::string& s : strings) {
                    w.key(s);
                    w.begin_array();
                    w.string(s);
                    w.string_or_null(std::nullopt);
                    w.boolean(s.empty());
                    for (const std::uint64_t n : numbers) w.u64(n);
                    w.end_array();
                }
                w.end_object();
            }
            w.end_array();
        };
        Writer grown;
        write(grown);
        const std::string exact = write_exactly(write);
        EXPECT_EQ(exact, grown.text()) << c.rounds;
        if (exact.size() > FirstPass::kLimit) {
            EXPECT_EQ(exact.capacity(), exact.size()) << c.rounds;
        }
    }
}

}  // namespace
}  // namespace tarnid::json
