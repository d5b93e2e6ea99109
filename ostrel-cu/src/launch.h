#pragma once
// Starting an installed application by bundle id or name.
#include <chrono>
#include <optional>
#include <string>

#include "json.h"

namespace ostrel {

inline constexpr auto kLaunchWait = std::chrono::seconds(20);

// The bundle id's application, else the first bundle named exactly so (any letter case), else the
// first whose name contains the text.
std::optional<std::string> appURL(const std::string& query);

// The op "launch": throws codes 30 and 31, or the platform's own failure of the launch.
Json launch(const Json& request);

}  // namespace ostrel
