// The lenient value readers over request values and accessibility values.
#include <gtest/gtest.h>

#include "values.h"

namespace {

using ostrel::Json;

TEST(Values, NumberTakesNumbersAndBooleansOnly) {
    // Booleans read as 1 and 0, and the largest unsigned 64-bit value comes back as a double;
    // strings (even "5"), null, arrays and objects give no number.
    const std::vector<std::pair<Json, std::optional<double>>> cases = {
        {7, 7.0}, {-2.5, -2.5}, {true, 1.0}, {false, 0.0}, {18446744073709551615ull, 18446744073709551615.0},
        {"5", std::nullopt}, {nullptr, std::nullopt}, {Json::array({1}), std::nullopt}, {Json::object(), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(ostrel::number(&value), expected) << value.dump();
    // A null pointer gives no number.
    EXPECT_EQ(ostrel::number(static_cast<const Json*>(nullptr)), std::nullopt);
}

TEST(Values, StringTakesTextAndTheTextFormOfNumbers) {
    // Numbers take their shortest text, so 3.0 gives "3", and booleans give "1" and "0"; null,
    // arrays and objects give nothing.
    const std::vector<std::pair<Json, std::optional<std::string>>> cases = {
        {"text", "text"}, {5, "5"}, {-5, "-5"}, {2.5, "2.5"}, {3.0, "3"}, {true, "1"}, {false, "0"},
        {nullptr, std::nullopt}, {Json::array(), std::nullopt}, {Json::object(), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(ostrel::string(&value), expected) << value.dump();
}

TEST(Values, DictAndPoint) {
    const Json list = Json::array({1, 2});
    const Json object = {{"x", 1}, {"y", 2.5}};
    // Anything but an object, and a null pointer, reads as an empty object.
    EXPECT_EQ(ostrel::dict(&list), Json::object());
    EXPECT_EQ(ostrel::dict(nullptr), Json::object());
    EXPECT_EQ(ostrel::dict(&object), object);

    // A point needs both x and y to read as numbers: booleans count, a string coordinate or a
    // missing y gives no point.
    const std::vector<std::pair<Json, std::optional<platform::Point>>> points = {
        {object, platform::Point{1, 2.5}},
        {{{"x", 1}}, std::nullopt},
        {{{"x", true}, {"y", false}}, platform::Point{1, 0}},
        {{{"x", "1"}, {"y", 2}}, std::nullopt},
        {list, std::nullopt},
    };
    for (const auto& [value, expected] : points) EXPECT_EQ(ostrel::point(&value), expected) << value.dump();
}

TEST(Values, BoundsNeverNegative) {
    // The negative width becomes 30 while x stays 10.
    EXPECT_EQ(ostrel::boundsJSON(platform::makeRect(10, 20, -30, 40)), Json({{"x", 10}, {"y", 20}, {"w", 30}, {"h", 40}}));
}

TEST(Values, ReadersOverAccessibilityValues) {
    const platform::AXAnyValue text = std::string("t");
    const platform::AXAnyValue url = platform::AXURL{"https://example.com/a"};
    const platform::AXAnyValue boolean = platform::AXNumber{1, true};
    const platform::AXAnyValue whole = platform::AXNumber{42, false};
    const platform::AXAnyValue point = platform::AXValue{platform::kAXValueCGPointType, 1, 2};
    EXPECT_EQ(ostrel::string(&text), "t");
    EXPECT_EQ(ostrel::string(&url), "https://example.com/a");
    EXPECT_EQ(ostrel::string(&boolean), "1");
    EXPECT_EQ(ostrel::string(&whole), "42");
    // An accessibility point value has no text form.
    EXPECT_EQ(ostrel::string(&point), std::nullopt);
    EXPECT_EQ(ostrel::number(&boolean), 1.0);
    // Text never reads as a number, although numbers read as text.
    EXPECT_EQ(ostrel::number(&text), std::nullopt);
}

}  // namespace
