#pragma once
// UTF-8 encoding of one scalar value, shared by the program and the simulated desktop.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline void appendUTF8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace platform

namespace platform {

// UTF-8 to UTF-16 units; an ill-formed lead byte gives U+FFFD.
std::u16string utf16FromUTF8(std::string_view utf8);
// UTF-16 units to UTF-8; a lone surrogate gives U+FFFD.
std::string utf8FromUTF16(std::u16string_view utf16);

}  // namespace platform
