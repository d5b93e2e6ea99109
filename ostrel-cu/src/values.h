#pragma once
// Lenient readers of request values and platform values.
#include <optional>
#include <string>

#include "json.h"
#include "platform/accessibility.h"
#include "platform/geometry.h"

namespace ostrel {

// Any JSON number, or a boolean as 1 or 0.
std::optional<double> number(const Json* value);
// A JSON string; a number or boolean in its own text form (42 gives "42", true gives "1").
std::optional<std::string> string(const Json* value);
// The value when it is an object; an empty object for anything else, a missing value included.
const Json& dict(const Json* value);
// `x` and `y` of `dict(value)`, both read with `number`.
std::optional<platform::Point> point(const Json* value);
// x, y (the origin), w, h (never negative).
Json boundsJSON(const platform::Rect& rect);

// The same readers over accessibility values: numbers and booleans for `number`; text, URLs
// (their absolute string) and numbers (their text) for `string`.
std::optional<double> number(const platform::AXAnyValue* value);
std::optional<std::string> string(const platform::AXAnyValue* value);

}  // namespace ostrel
