#pragma once
// The language of a file from its path: whole file name, file-name prefix rules, extension,
// then "unknown"; ".h" paths are refined by a look at the text (sniff_header).
#include <string>
#include <string_view>

namespace tarnid {

// `text` is read only when the path ends in ".h" (any case).
std::string path_language(std::string_view abs_path, std::string_view text);

}  // namespace tarnid
