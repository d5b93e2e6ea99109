#pragma once
// The ops that describe the program: "ping" and "capabilities".
#include "json.h"

namespace ostrel {

Json ping(const Json& request);
Json capabilities(const Json& request);

}  // namespace ostrel
