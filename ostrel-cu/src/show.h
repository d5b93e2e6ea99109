#pragma once
// Bringing an application or one of its windows to the front.
#include <chrono>

#include "json.h"

namespace ostrel {

inline constexpr auto kShowWait = std::chrono::milliseconds(1500);
inline constexpr auto kShowPoll = std::chrono::milliseconds(50);

// Throws 14 (no such application), 15 (not in front in time) and, for a window, the resolution
// errors 1 to 5.
void show(const Json& target);

// The op "show": the request's `target`, read as a dictionary.
Json showTarget(const Json& request);

}  // namespace ostrel
