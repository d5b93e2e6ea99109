#pragma once
// The CoreGraphics window list. Each entry is a dictionary (a JSON object here) with the platform's
// keys; a value may be missing or of an unexpected kind, so callers read it leniently.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using CFDictionary = nlohmann::json;

enum CGWindowListOption : std::uint32_t {
    kCGWindowListOptionAll = 0,
    kCGWindowListOptionOnScreenOnly = 1 << 0,
    kCGWindowListExcludeDesktopElements = 1 << 4,
};

inline constexpr std::uint32_t kCGNullWindowID = 0;

inline constexpr const char* kCGWindowNumber = "kCGWindowNumber";
inline constexpr const char* kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline constexpr const char* kCGWindowOwnerName = "kCGWindowOwnerName";
inline constexpr const char* kCGWindowLayer = "kCGWindowLayer";
inline constexpr const char* kCGWindowName = "kCGWindowName";
inline constexpr const char* kCGWindowBounds = "kCGWindowBounds";  // X, Y, Width, Height
inline constexpr const char* kCGWindowIsOnscreen = "kCGWindowIsOnscreen";

// Windows front to back.
std::vector<CFDictionary> CGWindowListCopyWindowInfo(std::uint32_t options, std::uint32_t relativeToWindow);

}  // namespace platform
