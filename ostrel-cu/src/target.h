#pragma once
// Targets: {kind, id}, both read only when they are JSON strings.
#include <cstdint>
#include <optional>
#include <string>

#include "json.h"

namespace ostrel {

struct Target {
    std::string kind = "display";
    std::string id = "primary";
};

Target readTarget(const Json& target);

// The kind, ":" and the id: the key of `elementMaps`.
std::string targetKey(const Json& target);

// An unsigned 32-bit decimal number (digits, an optional leading "+"); none otherwise.
std::optional<std::uint32_t> parseWindowNumber(const std::string& text);

}  // namespace ostrel
