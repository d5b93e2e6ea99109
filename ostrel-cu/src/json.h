#pragma once
// Request and reply values: JSON objects held as string-keyed dictionaries of JSON values.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ostrel {

using Json = nlohmann::json;

// The member of an object, or nullptr when it is missing or the value is no object.
// A whole number too large for 64 bits is held as binary data of this subtype holding its decimal
// literal, so that it is written back exactly as it was read.
inline constexpr std::uint8_t kNumberLiteralSubtype = 0x4e;

inline const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace ostrel
