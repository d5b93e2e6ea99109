#pragma once
// Tells C, Objective-C and C++ headers apart by their first 65,536 UTF-16 code units, ignoring
// comments, string and character literals, and what only a C++ compiler sees (the branches
// under a "__cplusplus" test).
#include <string_view>

namespace tarnid {

// "objc", "cpp", or `language` unchanged. The result is a static literal or borrows from
// `language`.
std::string_view sniff_header(std::string_view text, std::string_view language);

}  // namespace tarnid
