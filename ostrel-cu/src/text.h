#pragma once
// Text helpers on UTF-8: validation and repair, lower-casing, trimming horizontal white space.
#include <string>
#include <string_view>

namespace ostrel {

bool isValidUTF8(std::string_view text);
// Every ill-formed sequence becomes U+FFFD (one per maximal ill-formed subpart).
std::string repairUTF8(std::string_view text);
// Unicode simple lower-casing of every scalar; ill-formed bytes stay as they are.
std::string lowercased(std::string_view text);
// Trims spaces, tabs and the other horizontal space characters (Unicode space separators) at both
// ends; line breaks stay.
std::string trimmedHorizontalSpace(std::string_view text);

}  // namespace ostrel
