#include "text.h"

#include <map>

#include "platform/utf8.h"

namespace sim {

std::u16string toUTF16(const std::string& utf8) { return platform::utf16FromUTF8(utf8); }

std::string toUTF8(const std::u16string& utf16) { return platform::utf8FromUTF16(utf16); }

std::size_t utf16Length(const std::string& utf8) { return toUTF16(utf8).size(); }

std::string textValue(const Node& node) {
    const auto it = node.attributes.find("AXValue");
    if (it == node.attributes.end() || !std::holds_alternative<std::string>(it->second)) return {};
    return std::get<std::string>(it->second);
}

std::u16string keyText(std::uint16_t keyCode, bool shift) {
    static const std::map<std::uint16_t, std::pair<char16_t, char16_t>> keys = {
        {0, {u'a', u'A'}},  {1, {u's', u'S'}},  {2, {u'd', u'D'}},  {3, {u'f', u'F'}},  {4, {u'h', u'H'}},
        {5, {u'g', u'G'}},  {6, {u'z', u'Z'}},  {7, {u'x', u'X'}},  {8, {u'c', u'C'}},  {9, {u'v', u'V'}},
        {11, {u'b', u'B'}}, {12, {u'q', u'Q'}}, {13, {u'w', u'W'}}, {14, {u'e', u'E'}}, {15, {u'r', u'R'}},
        {16, {u'y', u'Y'}}, {17, {u't', u'T'}}, {18, {u'1', u'!'}}, {19, {u'2', u'@'}}, {20, {u'3', u'#'}},
        {21, {u'4', u'$'}}, {22, {u'6', u'^'}}, {23, {u'5', u'%'}}, {24, {u'=', u'+'}}, {25, {u'9', u'('}},
        {26, {u'7', u'&'}}, {27, {u'-', u'_'}}, {28, {u'8', u'*'}}, {29, {u'0', u')'}}, {30, {u']', u'}'}},
        {31, {u'o', u'O'}}, {32, {u'u', u'U'}}, {33, {u'[', u'{'}}, {34, {u'i', u'I'}}, {35, {u'p', u'P'}},
        {36, {u'\r', u'\r'}}, {37, {u'l', u'L'}}, {38, {u'j', u'J'}}, {39, {u'\'', u'"'}}, {40, {u'k', u'K'}},
        {41, {u';', u':'}}, {42, {u'\\', u'|'}}, {43, {u',', u'<'}}, {44, {u'/', u'?'}}, {45, {u'n', u'N'}},
        {46, {u'm', u'M'}}, {47, {u'.', u'>'}}, {48, {u'\t', u'\t'}}, {49, {u' ', u' '}}, {50, {u'`', u'~'}},
        {51, {u'\x7f', u'\x7f'}}, {53, {u'\x1b', u'\x1b'}},
    };
    const auto it = keys.find(keyCode);
    if (it == keys.end()) return {};
    return std::u16string(1, shift ? it->second.second : it->second.first);
}

}  // namespace sim
