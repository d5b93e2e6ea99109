#pragma once
// JavaScript pattern syntax to RE2 syntax with the same meaning: classes flattened to explicit
// code-point ranges, JavaScript's \d \w \s and ".", ASCII word boundaries, RE2's spelling of
// named groups.
#include <string>
#include <string_view>

namespace tarnid {

// The RE2 pattern, with what multi-line mode must refuse.
struct Translation {
    std::string text;
    bool dollar = false;          // an unescaped "$" outside a class
    bool cr_lf_distinct = false;  // some atom matches one of \r and \n but not the other
};

Translation translate(std::string_view p);

}  // namespace tarnid
