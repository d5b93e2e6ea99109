#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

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

// A text sized first and then written: the count must be the written length, for every escape
// and every number of digits, or a long text would be copied while it grows.
TEST(JsonWriter, CountsExactlyTheBytesItWrites) {
    const std::string strings[] = {
        "", "plain", "a\"b\\c", "\b\t\n\f\r", std::string("\0\x01\x1f", 3), "\x7f/\xC3\xA9\xF0\x9F\x98\x80",
        std::string(300, '"'),
    };
    const std::uint64_t numbers[] = {0, 9, 10, 99, 100, 4294967295u, 10000000000000000000u,
                                     std::numeric_limits<std::uint64_t>::max()};
    const auto write = [&](auto& w) {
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
    };
    Writer grown;
    write(grown);
    BasicWriter<ByteCount> counted;
    write(counted);
    EXPECT_EQ(counted.text().size(), grown.text().size());
    const std::string exact = write_exactly(write);
    EXPECT_EQ(exact, grown.text());
    EXPECT_EQ(exact.capacity(), exact.size());
}

}  // namespace
}  // namespace tarnid::json
