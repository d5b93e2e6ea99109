#pragma once
// The output form of every line: compact JSON, members in the dictionary's own order, the solidus
// escaped as "\/", control characters escaped, everything else written as UTF-8.
#include <optional>
#include <string>

#include "json.h"

namespace ostrel {

// None when the value holds something JSON cannot carry (a NaN or infinite number, binary data
// other than a kept number literal)
// or text that is not UTF-8.
std::optional<std::string> serializeJSON(const Json& value);

// A number as the platform writes it: whole numbers without a fraction, others in their shortest
// round-trip form. None for NaN and the infinities.
std::optional<std::string> numberText(double value);

}  // namespace ostrel
