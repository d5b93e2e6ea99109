#pragma once
// The permission ops: "permissions" reports the two permissions (and asks for the event tap again
// once accessibility is granted); "request" prompts for one and opens its settings pane.
#include "json.h"

namespace ostrel {

Json permissions();
Json requestAccess(const Json& request);

}  // namespace ostrel
