#pragma once
// Text helpers of the simulated desktop: UTF-8 and UTF-16 conversions, a node's text value, the
// characters a key types.
#include <cstdint>
#include <string>

#include "model.h"

namespace sim {

std::u16string toUTF16(const std::string& utf8);
std::string toUTF8(const std::u16string& utf16);
std::size_t utf16Length(const std::string& utf8);
// The node's AXValue when it is text; empty otherwise.
std::string textValue(const Node& node);
// The character a key of the US layout types; empty for keys without one.
std::u16string keyText(std::uint16_t keyCode, bool shift);

}  // namespace sim
