#pragma once
// What is on the desktop: displays, running regular applications and their windows.
#include "json.h"

namespace ostrel {

inline constexpr float kMinimisedLookupTimeout = 0.4f;

// The result of "targets"; never fails.
Json targets(const Json& request);

}  // namespace ostrel
