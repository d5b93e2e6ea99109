// The output writer's exact form and the request reader's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "error.h"
#include "json_reader.h"
#include "json_writer.h"

namespace {

using ostrel::Json;

TEST(JsonWriter, WritesCompactTextWithThePlatformEscapes) {
    struct Case {
        Json value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a/b", R"("a\/b")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x7f\u00e9\u2028\U0001F600", "\"\x7f\u00e9\u2028\U0001F600\""},
        {Json::object({{"k/1", {1, nullptr, true}}}), R"({"k\/1":[1,null,true]})"},
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        // Raw text stands as it is, wherever the value is.
        {Json::object({{"b", ostrel::rawJSON(R"([{"x":"a\/"}])")}, {"a", 1}}), R"({"a":1,"b":[{"x":"a\/"}]})"},
        {1.0, "1"},
        {-0.0, "-0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {123456789012345.0, "123456789012345"},
        {18446744073709551615ull, "18446744073709551615"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(ostrel::serializeJSON(c.value), c.text) << c.value.dump();
}

// Each value hides one thing JSON cannot carry, at any depth: NaN, an infinity, invalid UTF-8 in a
// string or a key, or binary data with or without a subtype. The writer answers nullopt instead of
// throwing.
TEST(JsonWriter, RefusesWhatJSONCannotCarryAnywhereInTheValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Json& value : {Json(nan), Json(-inf), Json::array({1, Json::object({{"deep", Json::array({inf})}})}),
                              Json::object({{"ok", true}, {"x", nan}}), Json(std::string("bad \xff utf8")),
                              Json::object({{std::string("key\xc3"), 1}}), Json::binary({1, 2}), Json::binary({1, 2}, 7)}) {
        // The replace handler lets the failure message print values whose bytes are not valid
        // UTF-8.
        EXPECT_EQ(ostrel::serializeJSON(value), std::nullopt) << value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// Gives the PlatformError description, or "(read)" when parsing succeeded, so a test expecting an
// error fails on the text. Any other exception escapes and fails the test.
std::string readError(const std::string& text) {
    try {
        (void)ostrel::readJSON(text);
    } catch (const ostrel::PlatformError& error) {
        return error.description();
    }
    return "(read)";
}

TEST(JsonReader, ReadsObjectsAndArraysOnly) {
    EXPECT_EQ(ostrel::readJSON(" {\"a\": [1, 2.5, \"x\"]} "), Json::parse(R"({"a":[1,2.5,"x"]})"));
    EXPECT_EQ(ostrel::readJSON("[1]"), Json::array({1}));
    for (const std::string scalar : {"7", "\"text\"", "null", "false", " -1.5"}) {
        // rfind with position 0 is a prefix test.
        EXPECT_EQ(readError(scalar).rfind("parse error at line 1, column ", 0), 0u) << scalar;
        EXPECT_NE(readError(scalar).find("top-level value must be an object or an array"), std::string::npos);
    }
}

// Descriptions start at "parse error" or at the overflow text itself.
TEST(JsonReader, DescribesParseErrorsWithoutTheLibraryPrefix) {
    EXPECT_EQ(readError(""),
              "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
              "expected '[', '{', or a literal");
    EXPECT_EQ(readError("{\"a\":1e400}"), "number overflow parsing '1e400'");
    // The quoted input ends inside a multi-byte character; the description must stay UTF-8.
    const std::string cut = readError("tru\xe2\x82\xac");
    EXPECT_NE(cut.find("parse error"), std::string::npos);
    // The writer refuses invalid UTF-8, so a successful serialization shows the quoted input was
    // not cut mid-character.
    EXPECT_TRUE(ostrel::serializeJSON(Json(cut)).has_value()) << cut;
}

// Under "id", integers beyond 64 bits keep their digits at any depth, while 2.5e30 is not an
// integer and is written in normal number form.
TEST(JsonReader, KeepsWholeNumbersBeyond64BitsInTheIdAsWritten) {
    const Json request = ostrel::readJSON(
        R"({"x":123456789012345678901234,"id":[-123456789012345678901234,{"n":18446744073709551616},2.5e30],"y":1})");
    EXPECT_EQ(ostrel::serializeJSON(request["id"]),
              "[-123456789012345678901234,{\"n\":18446744073709551616},2.5e+30]");
    // Elsewhere such a number is read as a number.
    EXPECT_TRUE(request["x"].is_number_float());
    EXPECT_EQ(request["y"], 1);
    // Outside the id the same digits become a double, printed with 17 significant digits.
    EXPECT_EQ(ostrel::serializeJSON(ostrel::readJSON(R"([123456789012345678901234])")), "[1.2345678901234569e+23]");
}

TEST(JsonReader, RefusesNestingBeyondItsLimit) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Exactly kMaxJSONNesting levels are accepted; one more is refused.
    EXPECT_NO_THROW((void)ostrel::readJSON(nested(ostrel::kMaxJSONNesting)));
    EXPECT_NE(readError(nested(ostrel::kMaxJSONNesting + 1)).find("nested more than 512"), std::string::npos);
    // Nesting inside an object counts too, and a depth of 100000 gets the same refusal.
    EXPECT_NE(readError("{\"a\":" + nested(100000) + "}").find("nested"), std::string::npos);
}

}  // namespace
