#pragma once
// Standard Base64 (RFC 4648), padded, without line breaks.
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

std::string base64Encode(const std::vector<std::uint8_t>& bytes);

}  // namespace ostrel
