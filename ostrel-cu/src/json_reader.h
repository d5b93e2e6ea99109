#pragma once
// The JSON reader for request lines.
#include <string_view>

#include "json.h"

namespace ostrel {

// Deeper nesting is refused, as by the platform's reader, so that no value can exhaust a stack.
inline constexpr int kMaxJSONNesting = 512;

// Reads one UTF-8 text holding a JSON object or array (a lone scalar is refused). Throws
// PlatformError with the reader's description, for instance
// "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input;
// expected '[', '{', or a literal".
Json readJSON(std::string_view text);

}  // namespace ostrel
