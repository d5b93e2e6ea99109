#pragma once
// JavaScript's view of text: lengths and cuts in UTF-16 code units, and trimming with its
// white-space set. Inputs are valid UTF-8; results borrow from their argument.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnid {

// Number of UTF-16 code units the text would have (a code point above U+FFFF counts two).
std::uint64_t utf16_len(std::string_view text) noexcept;

// The longest prefix whose UTF-16 length is at most `limit`; none when the cut at `limit` would
// fall between the two code units of one surrogate pair.
std::optional<std::string_view> utf16_prefix(std::string_view text, std::uint64_t limit) noexcept;

// The code point that starts at byte `at` of the text, and its length in bytes.
struct CodePoint {
    char32_t value;
    std::size_t bytes;
};
CodePoint code_point_at(std::string_view text, std::size_t at) noexcept;

// JavaScript white space: U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool is_js_whitespace(char32_t cp) noexcept;

std::string_view js_trim_start(std::string_view text) noexcept;
std::string_view js_trim_end(std::string_view text) noexcept;
std::string_view js_trim(std::string_view text) noexcept;

}  // namespace tarnid
