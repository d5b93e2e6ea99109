#pragma once
// Request and reply values: JSON objects held as string-keyed dictionaries of JSON values.
#include <string_view>

#include <nlohmann/json.hpp>

namespace ostrel {

using Json = nlohmann::json;

// The member of an object, or nullptr when it is missing or the value is no object.
inline const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace ostrel
