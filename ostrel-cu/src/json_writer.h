#pragma once
// The output form of every line: compact JSON, members in the dictionary's own order, the solidus
// escaped as "\/", control characters escaped, everything else written as UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "json.h"

namespace ostrel {

// None when the value holds something JSON cannot carry (a NaN or infinite number, binary data
// other than a kept number literal)
// or text that is not UTF-8.
std::optional<std::string> serializeJSON(const Json& value);

// Appends the text as a JSON string in this form; false (and `out` partly written) when the text is
// not UTF-8.
bool appendJSONString(std::string& out, std::string_view text);

// A value the writer embeds as it stands: text already written in this form. Lets a large reply
// part skip the dictionaries (the observation's node list), and a whole number too large for 64
// bits keeps its literal (a request's id is echoed exactly).
Json rawJSON(std::string_view text);

// A number as the platform writes it: whole numbers without a fraction, others in their shortest
// round-trip form. None for NaN and the infinities.
std::optional<std::string> numberText(double value);

}  // namespace ostrel
